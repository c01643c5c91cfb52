#include "console/core/spreadsheet/builtin_number_formats.h"

#include <array>

namespace tavir {
namespace {

constexpr std::string_view kGeneral = "General";

constexpr std::array<std::string_view, kBuiltInFormatIds> kBuiltIn{
    "General",                                                        // 0
    "0",                                                              // 1
    "0.00",                                                           // 2
    "#,##0",                                                          // 3
    "#,##0.00",                                                       // 4
    R"("¥"#,##0;"¥"\-#,##0)",                                         // 5
    R"("¥"#,##0;[Red]"¥"\-#,##0)",                                    // 6
    R"("¥"#,##0.00;"¥"\-#,##0.00)",                                   // 7
    R"("¥"#,##0.00;[Red]"¥"\-#,##0.00)",                              // 8
    "0%",                                                             // 9
    "0.00%",                                                          // 10
    "0.00E+00",                                                       // 11
    "# ?/?",                                                          // 12
    "# ?\?/??",                                                       // 13
    "yyyy/m/d",                                                       // 14
    "d-mmm-yy",                                                       // 15
    "d-mmm",                                                          // 16
    "mmm-yy",                                                         // 17
    "h:mm AM/PM",                                                     // 18
    "h:mm:ss AM/PM",                                                  // 19
    "h:mm",                                                           // 20
    "h:mm:ss",                                                        // 21
    "yyyy/m/d h:mm",                                                  // 22
    kGeneral,                                                         // 23
    kGeneral,                                                         // 24
    kGeneral,                                                         // 25
    kGeneral,                                                         // 26
    R"(yyyy"年"m"月")",                                               // 27
    R"(m"月"d"日")",                                                  // 28
    R"(m"月"d"日")",                                                  // 29
    "m-d-yy",                                                         // 30
    R"(yyyy"年"m"月"d"日")",                                          // 31
    R"(h"时"mm"分")",                                                 // 32
    R"(h"时"mm"分"ss"秒")",                                           // 33
    R"(上午/下午h"时"mm"分")",                                        // 34
    R"(上午/下午h"时"mm"分"ss"秒")",                                  // 35
    R"(yyyy"年"m"月")",                                               // 36
    "#,##0 ;(#,##0)",                                                 // 37
    "#,##0 ;[Red](#,##0)",                                            // 38
    "#,##0.00;(#,##0.00)",                                            // 39
    "#,##0.00;[Red](#,##0.00)",                                       // 40
    R"(_(* #,##0_);_(* \(#,##0\);_(* "-"_);_(@_))",                   // 41
    R"(_("¥"* #,##0_);_("¥"* \(#,##0\);_("¥"* "-"_);_(@_))",          // 42
    R"(_(* #,##0.00_);_(* \(#,##0.00\);_(* "-"??_);_(@_))",           // 43
    R"(_("¥"* #,##0.00_);_("¥"* \(#,##0.00\);_("¥"* "-"??_);_(@_))",  // 44
    "mm:ss",                                                          // 45
    "[h]:mm:ss",                                                      // 46
    "mm:ss.0",                                                        // 47
    "##0.0E+0",                                                       // 48
    "@",                                                              // 49
    R"(yyyy"年"m"月")",                                               // 50
    R"(m"月"d"日")",                                                  // 51
    R"(yyyy"年"m"月")",                                               // 52
    R"(m"月"d"日")",                                                  // 53
    R"(m"月"d"日")",                                                  // 54
    R"(上午/下午h"时"mm"分")",                                        // 55
    R"(上午/下午h"时"mm"分"ss"秒")",                                  // 56
    R"(yyyy"年"m"月")",                                               // 57
    R"(m"月"d"日")",                                                  // 58
};

}  // namespace

std::string_view BuiltInNumberFormat(int id) {
  if (id < 0 || id >= static_cast<int>(kBuiltIn.size())) return kGeneral;
  return kBuiltIn[static_cast<std::size_t>(id)];
}

}  // namespace tavir
