#pragma once

namespace tavir {

// Why a workbook could not be read, as the operator is told after "无法读取Excel文件：".
inline constexpr const char* kWorkbookUnreadable = "文件无法打开";
inline constexpr const char* kWorkbookNotAWorkbook = "文件不是Excel工作簿";
inline constexpr const char* kWorkbookDamaged = "文件已损坏";
inline constexpr const char* kWorkbookPartMissing = "工作簿缺少必需的部分";
inline constexpr const char* kWorkbookNoSheet = "工作簿里没有工作表";
inline constexpr const char* kWorkbookBadXml = "工作表内容格式错误";
inline constexpr const char* kWorkbookCut = "工作表不完整";
inline constexpr const char* kWorkbookTooLarge = "工作簿内容超出可读取的大小";
// The operator cancelled the read; never shown.
inline constexpr const char* kWorkbookReadCancelled = "读取已取消";
// The ".xls" reader program, which reads such files outside the console, failed.
inline constexpr const char* kWorkbookReaderMissing = "找不到读取.xls文件的程序";
inline constexpr const char* kWorkbookReaderCrashed = "文件已损坏，读取程序异常终止";
inline constexpr const char* kWorkbookReaderTimedOut = "读取文件超时";
inline constexpr const char* kWorkbookReaderGarbled = "读取程序的输出无效";

}  // namespace tavir
