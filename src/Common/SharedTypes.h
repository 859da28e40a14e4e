#pragma once

// Enumerations shared by the screens and the business logic.

// Main-window page; equal to the page's index in the main window's stacked widget.
enum DisplayWidgetStyle : int {
    DisplayWidget_Live = 0,
    DisplayWidget_Playback = 1,
    DisplayWidget_Message = 2,
    DisplayWidget_DeviceManage = 3,
};

// User-interface language: 0 Chinese ("zh-CN"), 1 English ("en-US").
enum LanguageStyle {
    Language_ZH_CN = 0,
    Language_EN_US = 1,
};

// Live stream quality: 0 high definition, 1 smooth standard definition.
enum ResolutionType {
    Resolution_HD = 0,
    Resolution_SD = 1,
};
