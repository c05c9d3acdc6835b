// The module's own identifiers and texts: the type library, its two interfaces, the control class
// and the property page class.
#pragma once

#include "platform/ole/OLE_Com.h"

inline constexpr GUID CTL_LIBID = {0x7F387D23, 0x0678, 0x4074, {0xA5, 0x69, 0x34, 0xE5, 0x5C, 0x94, 0x6A, 0xC4}};
inline constexpr GUID CTL_IID_DKarvelin = {0x3EC113E8, 0xDF70, 0x41C5, {0x8A, 0x61, 0x64, 0xB7, 0x70, 0x97, 0x95, 0x43}};
inline constexpr GUID CTL_IID_DKarvelinEvents = {0x3F9C5F1B, 0x9767, 0x429C, {0x90, 0x32, 0x5F, 0xB2, 0xD1, 0xAA, 0xFA, 0xBF}};
inline constexpr GUID CTL_CLSID_KarvelinCtrl = {0xAE5FE430, 0xD60F, 0x46E3, {0x90, 0x32, 0xCD, 0x5E, 0xD9, 0xAB, 0xBE, 0x37}};
inline constexpr GUID CTL_CLSID_KarvelinPropPage = {0xC3428739, 0x8597, 0x43CA, {0x8B, 0xC2, 0x1B, 0x07, 0xE3, 0x44, 0xD3, 0xA1}};

constexpr const char* CTL_PROGID_CONTROL = "KARVELIN.KarvelinCtrl.1";
constexpr const char* CTL_PROGID_PAGE = "KARVELIN.KarvelinPropPage.1";
constexpr const char* CTL_TYPE_NAME_CONTROL = "Karvelin Control";        // string 1
constexpr const char* CTL_TYPE_NAME_PAGE = "Karvelin Property Page";     // string 2
constexpr const char* CTL_PAGE_CAPTION = "General";                      // string 100
constexpr DWORD CTL_MISC_STATUS = 0x20191;  // site first, active when visible, inside-out, no links inside, recompose on resize
constexpr int32_t CTL_DISPID_ABOUTBOX = -552;
// The control's own failure of its data: the download arrived but opened no drawing.
constexpr HRESULT CTL_E_DRAWING_NOT_OPENED = HRESULT(0x80040210u);
// The download arrived whole and held nothing.
constexpr HRESULT CTL_E_DRAWING_EMPTY = HRESULT(0x80040211u);
