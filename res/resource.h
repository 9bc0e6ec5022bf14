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
#define IDM_EXPORT_TARGET 32792  // export the marked section for a target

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
#define IDD_TARGET_EXPORT 131

// Controls of the C export options dialog.
#define IDC_EXPORT_INTERLEAVED 1004
#define IDC_EXPORT_SEPARATE 1005
#define IDC_EXPORT_SIGNED 1006
#define IDC_EXPORT_UNSIGNED 1007
#define IDC_EXPORT_STATUS 1008

// Controls of the target export dialog, in its reading order.
#define IDC_TARGET_SOURCE 1100     // what is exported: the section and the mix
#define IDC_TARGET_TARGET 1101     // generic, avr, arm
#define IDC_TARGET_NAME 1102       // the sound's name
#define IDC_TARGET_RATE 1103       // the rate, listed or typed
#define IDC_TARGET_CODEC 1104      // pcm, ulaw, ima-adpcm, qoa
#define IDC_TARGET_BITS8 1105
#define IDC_TARGET_BITS16 1106
#define IDC_TARGET_SIGNED 1107
#define IDC_TARGET_UNSIGNED 1108
#define IDC_TARGET_DITHER 1109
#define IDC_TARGET_TRIM 1110       // trim the silence
#define IDC_TARGET_TRIM_DB 1111    // its level in dBFS
#define IDC_TARGET_NORMALISE 1112
#define IDC_TARGET_HEADER 1113     // write the header
#define IDC_TARGET_DECODER 1114    // write the decoder header
#define IDC_TARGET_FILES 1115      // the files' names
#define IDC_TARGET_BUDGET 1116     // the budget
#define IDC_TARGET_BYTES 1117      // ... in bytes
#define IDC_TARGET_KIB 1118        // ... in KiB
#define IDC_TARGET_FIT 1119        // Fit
#define IDC_TARGET_READOUT 1120    // the data's size
#define IDC_TARGET_PREVIEW 1121    // Preview
#define IDC_TARGET_LOOP 1122       // none, the file's loop, the whole section
#define IDC_TARGET_QUALITY 1123    // the SNR of the choice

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
