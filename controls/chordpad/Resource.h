/*
 * Numbers shared by the module's registrations, the control and the property page; the radio ids
 * run consecutively in border style order, from 0 to 3.
 */
#pragma once
// Resource ids of the outline control's module.

constexpr unsigned IDS_CHORDPAD = 1;
constexpr unsigned IDS_CHORDPAD_PPG = 2;
constexpr unsigned IDS_CHORDPAD_PPG_CAPTION = 801;

constexpr unsigned IDD_ABOUTBOX_CHORDPAD = 1;
constexpr unsigned IDD_PROPPAGE_CHORDPAD = 816;

constexpr int IDC_BUMP = 12001;
constexpr int IDC_ETCHED = 12002;
constexpr int IDC_RAISED = 12003;
constexpr int IDC_SUNKEN = 12004;
constexpr int IDC_MAXSTROKES = 12005;
