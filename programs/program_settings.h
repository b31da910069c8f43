// The columns of programs/programs.def: what the frame does for a program (its settings and the
// program functions it calls), and how the gallery shows it. Every field left out of a row takes
// the default written here.
#pragma once

#include <windows.h>
#include <d3d9.h>

#include <optional>
#include <string>
#include <vector>

// What WM_PAINT does.
enum class PaintAction {
  RenderThenValidate,  // Render (gated or not, as the program's Render is), then ValidateRect
  ValidateOnly,        // ValidateRect only
  HookThenRender,      // the paint hook (which paints between BeginPaint and EndPaint), Render, ValidateRect
  HookInsidePaint,     // BeginPaint, the paint hook, EndPaint
  Hook,                // the paint hook alone (it paints between BeginPaint and EndPaint itself)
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

constexpr COLORREF kBackdropDark = 0x00402828;  // RGB(40, 40, 64)
constexpr D3DCOLOR kClearBlue = 0x000000FF;
constexpr D3DCOLOR kClearOpaqueBlue = 0xFF0000FF;

// The characters of the program's strings: A programs call the ANSI entry points and are compiled
// with code-page-949 literals, W programs call the wide ones.
#define TW_PROGRAM_CHAR_A char
#define TW_PROGRAM_CHAR_W char16_t

template <typename Char>
struct ProgramSettings {
  const Char* title = nullptr;
  int width = 0;
  int height = 0;
  std::optional<COLORREF> backdrop;  // painted on the screen under the window on WM_CREATE
  PaintAction paint = PaintAction::RenderThenValidate;
  bool paintToDefault = false;  // WM_PAINT goes on to the default procedure after its handling
  OtherAction other = OtherAction::Nothing;
  bool escape = false;          // Esc destroys the window
  bool keysToDefault = false;   // WM_KEYDOWN goes on to the default procedure after the bindings
  DeviceForm device = DeviceForm::Standard;
  RenderForm render = RenderForm::Plain;
  D3DCOLOR clearColor = 0;

  // Makes frames from a stream of messages (Render gated by the pacer, or the pacer's Tick).
  constexpr bool Paced() const { return other != OtherAction::Nothing; }
};

// The program's functions the frame calls besides the four every program defines (frame/frame.h).
struct ProgramHooks {
  void (*paintHook)(HWND) = nullptr;
  void (*tickFrame)(HWND) = nullptr;  // the frame function Tick runs
  void (*f1)() = nullptr;
  void (*space)(HWND) = nullptr;

  constexpr bool BindsF1() const { return f1 != nullptr; }
  constexpr bool BindsSpace() const { return space != nullptr; }
};

// The text a program draws, as the gallery renders it again with FreeType to judge it: the same
// strings, face, size and place. No lines: the program draws no text to compare.
struct ReferenceText {
  std::vector<std::string> lines;  // UTF-8, top to bottom
  std::u16string face;
  int height = 0;     // the font's height as the program gives it (negative: em height)
  bool dpiScaled = false;  // the program asks for points: at another DPI the height is height * DPI / 96
  int weight = 400;
  bool italic = false;
  int x = 0, y = 0;   // client pixels of the first line's cell top-left
  int glyphGap = 0;   // pixels the program's layout adds after each character
  int lineGap = 0;    // pixels it adds between lines
  int quality = 0;    // the quality the program asks for: the mapper may choose another face for it
};

struct GalleryDescription {
  std::string group;       // the technique family the sheet groups by
  std::string technique;   // one sentence
  std::string showKey;     // the key that shows more (Space), or empty
  bool wireframe = false;  // F1 gives a second picture in wireframe
  ReferenceText text;      // what it writes, for the quality figures
};
