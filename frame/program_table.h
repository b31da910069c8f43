// The frame's per-program settings: one row per program, chosen at compile time by the
// TW_PROGRAM_<name> macro of the program being built. Each row binds only the hooks its program has.
#pragma once

#include <windows.h>
#include <d3d9.h>

#include "frame/frame.h"

// What WM_PAINT does.
enum class PaintAction {
  RenderThenValidate,      // Render (gated or not, as the program's Render is), then ValidateRect
  ValidateOnly,            // ValidateRect only
  HookThenRender,          // the paint hook (which paints between BeginPaint and EndPaint), Render, ValidateRect
  HookInsidePaint,         // BeginPaint, the paint hook, EndPaint
  Hook,                    // the paint hook alone (it paints between BeginPaint and EndPaint itself)
};

// What every message the window procedure does not handle itself does before the default procedure.
enum class OtherAction { Nothing, Render, Tick };

enum class DeviceForm {
  Standard,   // software vertex processing, client-sized back buffer, default interval
  AtlasFont,  // capability-chosen vertex processing, 640 x 480, depth buffer D24S8 then D16
};

enum class RenderForm {
  None,   // Render is empty: the program never draws with its device
  Plain,  // clear, scene, present on every call
  Gated,  // the pacer's Gate decides first
};

template <typename Char>
struct ProgramRow {
  const Char* title;
  int width;
  int height;
  bool hasBackdrop;
  COLORREF backdrop;
  PaintAction paint;
  void (*paintHook)(HWND);
  bool paintToDefault;  // WM_PAINT goes on to the default procedure after its handling
  OtherAction other;
  void (*tickFrame)(HWND);  // the frame function Tick runs
  bool escape;              // Esc destroys the window
  void (*f1)();
  void (*space)(HWND);
  bool keysToDefault;  // WM_KEYDOWN goes on to the default procedure after the bindings
  DeviceForm device;
  RenderForm render;
  D3DCOLOR clearColor;

  constexpr bool BindsF1() const { return f1 != nullptr; }
  constexpr bool BindsSpace() const { return space != nullptr; }
  constexpr bool HandlesKeys() const { return escape || BindsF1() || BindsSpace(); }
};

// Frame functions a row may bind (defined in frame.cpp).
void PaintNothing(HWND window);  // BeginPaint then at once EndPaint
void RenderWindow(HWND window);  // Render, for Tick

constexpr COLORREF kBackdropDark = 0x00402828;  // RGB(40, 40, 64)
constexpr D3DCOLOR kClearBlue = 0x000000FF;
constexpr D3DCOLOR kClearOpaqueBlue = 0xFF0000FF;

// Rows of the quad and glyph programs differ only in their title.
#define TW_QUAD_ROW(title)                                                                          \
  ProgramRow<char16_t> {                                                                            \
    title, 640, 480, true, kBackdropDark, PaintAction::RenderThenValidate, nullptr, false,          \
        OtherAction::Render, nullptr, true, ToggleFillMode, nullptr, false, DeviceForm::Standard,   \
        RenderForm::Gated, kClearBlue                                                               \
  }
#define TW_FONTOBJ_ROW(title)                                                                           \
  ProgramRow<char> {                                                                                    \
    title, 740, 580, false, 0, PaintAction::RenderThenValidate, nullptr, false, OtherAction::Nothing,  \
        nullptr, false, nullptr, nullptr, false, DeviceForm::Standard, RenderForm::Plain,              \
        kClearOpaqueBlue                                                                                \
  }
#define TW_SPRITE_ROW(title)                                                                         \
  ProgramRow<char16_t> {                                                                             \
    title, 640, 480, true, kBackdropDark, PaintAction::ValidateOnly, nullptr, false, OtherAction::Tick, \
        RenderWindow, true, nullptr, nullptr, false, DeviceForm::Standard, RenderForm::Plain,        \
        kClearBlue                                                                                   \
  }

//                         title  width height backdrop  WM_PAINT  hook  paint->def  other  tick frame
//                         Esc  F1  Space  keys->def  device  render  clear
#if defined(TW_PROGRAM_atlas_font)
constexpr ProgramRow<char> kProgram{"atlas_font", 740, 580, false, 0, PaintAction::RenderThenValidate,
                                    nullptr, true, OtherAction::Nothing, nullptr,
                                    true, nullptr, nullptr, true, DeviceForm::AtlasFont, RenderForm::Plain,
                                    kClearOpaqueBlue};
#elif defined(TW_PROGRAM_fontobj_basic)
constexpr auto kProgram = TW_FONTOBJ_ROW("fontobj_basic");
#elif defined(TW_PROGRAM_fontobj_sizes)
constexpr auto kProgram = TW_FONTOBJ_ROW("fontobj_sizes");
#elif defined(TW_PROGRAM_fontobj_styles)
constexpr auto kProgram = TW_FONTOBJ_ROW("fontobj_styles");
#elif defined(TW_PROGRAM_dib_text_sprite)
constexpr auto kProgram = TW_SPRITE_ROW(u"dib_text_sprite");
#elif defined(TW_PROGRAM_dib_text_sprite_sized)
constexpr auto kProgram = TW_SPRITE_ROW(u"dib_text_sprite_sized");
#elif defined(TW_PROGRAM_quad_indexed_basic)
constexpr auto kProgram = TW_QUAD_ROW(u"quad_indexed_basic");
#elif defined(TW_PROGRAM_quad_text_textout)
constexpr auto kProgram = TW_QUAD_ROW(u"quad_text_textout");
#elif defined(TW_PROGRAM_quad_text_fitted)
constexpr auto kProgram = TW_QUAD_ROW(u"quad_text_fitted");
#elif defined(TW_PROGRAM_glyph_quads_row)
constexpr auto kProgram = TW_QUAD_ROW(u"glyph_quads_row");
#elif defined(TW_PROGRAM_glyph_quads_two_lines)
constexpr auto kProgram = TW_QUAD_ROW(u"glyph_quads_two_lines");
#elif defined(TW_PROGRAM_glyph_quads_grid)
constexpr auto kProgram = TW_QUAD_ROW(u"glyph_quads_grid");
#elif defined(TW_PROGRAM_gdi_text_basic)
constexpr ProgramRow<char16_t> kProgram{u"gdi_text_basic", 740, 580, true, 0x00403232,  // RGB(50, 50, 64)
                                        PaintAction::HookThenRender, PaintEllipseAndText, false,
                                        OtherAction::Nothing, nullptr,
                                        false, nullptr, nullptr, false, DeviceForm::Standard,
                                        RenderForm::None, 0};
#elif defined(TW_PROGRAM_gdi_text_font)
constexpr ProgramRow<char16_t> kProgram{u"gdi_text_font", 740, 580, true, kBackdropDark,
                                        PaintAction::HookThenRender, PaintNothing, true,
                                        OtherAction::Nothing, nullptr,
                                        true, nullptr, PaintTextBox, true, DeviceForm::Standard,
                                        RenderForm::None, 0};
#elif defined(TW_PROGRAM_gdi_text_backbuffer)
constexpr ProgramRow<char16_t> kProgram{u"gdi_text_backbuffer_더블 버퍼링", 740, 580, true, kBackdropDark,
                                        PaintAction::HookInsidePaint, ComposeFrame, true,
                                        OtherAction::Tick, ComposeFrame,
                                        true, nullptr, PaintTextBox, true, DeviceForm::Standard,
                                        RenderForm::None, 0};
#elif defined(TW_PROGRAM_gdi_text_colorkey)
constexpr ProgramRow<char16_t> kProgram{u"gdi_text_colorkey", 800, 600, true, kBackdropDark,
                                        PaintAction::Hook, PaintKeyedSurface, false,
                                        OtherAction::Tick, RenderWindow,
                                        true, nullptr, nullptr, true, DeviceForm::Standard,
                                        RenderForm::None, 0};
#else
#error "the frame is built for one program: define TW_PROGRAM_<name>"
#endif

#undef TW_QUAD_ROW
#undef TW_FONTOBJ_ROW
#undef TW_SPRITE_ROW
