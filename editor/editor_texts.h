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
