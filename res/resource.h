// Every resource and control id of Quendrel, by kind.
#ifndef QUENDREL_RES_RESOURCE_H
#define QUENDREL_RES_RESOURCE_H

// Menu and accelerator table of the main window.
#define IDC_QUENDREL 109

// Menu commands (WM_COMMAND to the main window).
#define IDM_ABOUT 104
#define IDM_EXIT 105
#define IDM_OPEN 32771
#define IDM_EXPORT_C 32773
#define IDM_PLAY_MIX 32774
#define IDM_MIX_MONO 32775
#define IDM_MIX_STEREO 32776
#define IDM_PLAY_ORIGINAL 32777
#define IDM_SAVE_WAV 32778
#define IDM_MIX_PANEL 32785  // mix with the mixer panel's settings, as its Mix button does
#define IDM_ZOOM_MARKED 32790
#define IDM_WHOLE_SOUND 32791

// Strings.
#define IDS_APP_TITLE 103
#define IDS_MAIN_CLASS 32779
#define IDS_FRAME_CLASS 32780
#define IDS_TEXT_CLASS 32781
#define IDS_GRAPH_CLASS 32782
#define IDS_MIXER_CLASS 32783

// Icons, bitmaps and cursors.
#define IDI_QUENDREL 107
#define IDB_ABOUT_BANNER 130
#define IDC_LINK_HAND 104

// Dialogs.
#define IDD_ABOUTBOX 103
#define IDD_EXPORT_OPTIONS 129

// Controls of the C export options dialog.
#define IDC_EXPORT_INTERLEAVED 1004
#define IDC_EXPORT_SEPARATE 1005
#define IDC_EXPORT_SIGNED 1006
#define IDC_EXPORT_UNSIGNED 1007
#define IDC_EXPORT_STATUS 1008

// Controls of the About dialog.
#define IDC_ABOUT_BANNER 2
#define IDC_ABOUT_TEXT 1009
#define IDC_ABOUT_LINK 1010

// The maker's home page: the text of the About dialog's link and the page it opens.
#define QUENDREL_HOME_PAGE "https://quendrel.invalid/"

// Buttons of the file information window.
#define IDC_INFO_ORIGINAL 20000
#define IDC_INFO_MIX 20001

// Controls of the mixer panel. The first label, the first output-channel
// spinner and the Mix button share 45200; labels take 45200 onwards.
#define IDC_MIXER_FADER0 45000
#define IDC_MIXER_IN_CHANNEL0 45100
#define IDC_MIXER_OUT_CHANNEL0 45200
#define IDC_MIXER_LABEL0 45200
#define IDC_MIXER_CHANNELS 45250
#define IDC_MIXER_8BIT 45500
#define IDC_MIXER_16BIT 45501
#define IDC_MIXER_MIX 45200

#endif
