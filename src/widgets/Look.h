#pragma once

#include <string_view>

#include "platform/Canvas.h"

// The colours, fonts and shared pictures that recur across panels and dialogs.
namespace varna::look {

// Colours (RGB).
inline constexpr Rgb kTextNormal{140, 140, 140};   // text on dark backgrounds
inline constexpr Rgb kTextSelected{252, 96, 15};   // selected row, pressed button
inline constexpr Rgb kCaptionText{250, 250, 250};  // window caption
inline constexpr Rgb kFieldFill{70, 70, 70};       // text edit boxes and bars
inline constexpr Rgb kListBackground{85, 85, 85};  // drop-down list and its border
inline constexpr Rgb kListHover{100, 100, 100};    // hovered drop-down row
inline constexpr Rgb kTipBackground{30, 30, 30};   // hover tip
inline constexpr Rgb kColourKey{255, 255, 255};    // transparent key of keyed bitmaps
inline constexpr Rgb kControlText{144, 144, 144};  // text of the dialogs' edit controls

// Fonts.
inline constexpr FontSpec kCaptionFont{FontFace::Hei, 16};     // caption, section headers
inline constexpr FontSpec kAddBarFont{FontFace::Hei, 12};      // room add bar caption
inline constexpr FontSpec kButtonFont{FontFace::Hei, 12};      // dialog button captions
inline constexpr FontSpec kEditFont{FontFace::Hei, 11};        // text edit, drop-down list
inline constexpr FontSpec kTipFont{FontFace::Hei, 10};         // hover tip
inline constexpr FontSpec kRoomRowFont{FontFace::Song, 10};    // room list rows
inline constexpr FontSpec kDialogLineFont{FontFace::Hei, 18};  // dialog title/warning lines

// Shared pictures of the skin set.
inline constexpr std::string_view kButtonFace = "res/BMP/button_background.bmp";
inline constexpr std::string_view kButtonFacePressed = "res/BMP/button_background01.bmp";
inline constexpr std::string_view kDialogBackground = "res/PNG/窗口background.png";
inline constexpr std::string_view kWarningSign = "res/PNG/警告.png";

}  // namespace varna::look
