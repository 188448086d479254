#pragma once
// Resource ids of the measurement control's module.

constexpr unsigned IDS_RULERBOX = 1;
constexpr unsigned IDS_RULERBOX_PPG = 2;
constexpr unsigned IDS_RULERBOX_PPG_CAPTION = 200;

constexpr unsigned IDD_ABOUTBOX_RULERBOX = 1;
constexpr unsigned IDD_PROPPAGE_RULERBOX = 200;
