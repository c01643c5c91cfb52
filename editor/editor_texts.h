#pragma once

#include <string_view>

namespace tavir {

// What the fixture editor shows and says, word for word.

inline constexpr std::string_view kEditorCaption = "Fixwright V1.2";
inline constexpr std::string_view kEditorProgramName = "Fixwright";
inline constexpr std::string_view kFixturePageTitle = "灯库配置";
inline constexpr std::string_view kChannelPageTitle = "通道描述";

inline constexpr std::string_view kAboutMenuText = "关于 Fixwright(&A)...";
inline constexpr std::string_view kAboutCaption = "关于 Fixwright";
inline constexpr std::string_view kAboutText = "Fixwright，1.0 版";
inline constexpr std::string_view kOkText = "确定";

inline constexpr std::string_view kNewLibraryQuestion = "放弃当前编辑的灯库，创建新灯库吗 ？";
inline constexpr std::string_view kZeroChannelCountText = "通道总数不能为0 ！";
inline constexpr std::string_view kChannelAboveCountText = "通道号 不能大于 总通道数！";

inline constexpr std::string_view kOpenLibraryFilter = "灯库文件(*.trt)|*.trt||";
inline constexpr std::string_view kOpenLibraryTitle = "打开";
inline constexpr std::string_view kSaveLibraryFilter = "保存灯库(*.trt)|*.trt||";
inline constexpr std::string_view kSaveLibraryTitle = "保存灯库";
// Asked when ".trt" was added to the chosen name and a file of that name is already there: the
// dialog only confirmed the name as typed.
inline constexpr std::string_view kReplaceFileText = " 已存在。\n要替换它吗？";  // after the file name

}  // namespace tavir

namespace tavir {

// Import of QLC+ fixture definitions.
inline constexpr std::string_view kFileMenuText = "文件(&F)";
inline constexpr std::string_view kImportQxfMenuText = "导入QLC+灯具(&I)...";
inline constexpr std::string_view kBrowseQxfMenuText = "QLC+灯库浏览(&B)...";
inline constexpr std::string_view kImportQxfFilter = "QLC+灯具定义(*.qxf)|*.qxf||";
inline constexpr std::string_view kImportQxfTitle = "导入QLC+灯具";
inline constexpr std::string_view kCannotImportText = "无法导入灯具定义：";  // before the reason
inline constexpr std::string_view kChooseModeCaption = "选择灯具模式";
inline constexpr std::string_view kModeColumnText = "模式";
inline constexpr std::string_view kModeChannelsColumnText = "通道数";
inline constexpr std::string_view kModeNotesLabel = "说明：";
inline constexpr std::string_view kImportButtonText = "导入";
inline constexpr std::string_view kCancelButtonText = "取消";
inline constexpr std::string_view kCloseButtonText = "关闭";
inline constexpr std::string_view kBrowserCaption = "QLC+灯库浏览";
inline constexpr std::string_view kBrowserFolderLabel = "文件夹：";
inline constexpr std::string_view kBrowserSearchLabel = "搜索：";
inline constexpr std::string_view kBrowserTreeHeader = "厂家 / 灯具";

}  // namespace tavir
