// The frame's row of the program being built: its settings and hooks from programs/programs.def,
// chosen by TW_PROGRAM_ID (the program's name, set by tw_add_program).
#pragma once

#include <windows.h>

#include "frame/text_box.h"
#include "programs/program_settings.h"

template <typename Char>
struct ProgramRow {
  ProgramSettings<Char> settings;
  ProgramHooks hooks;
};

// Frame functions a row may bind (defined in frame.cpp).
void PaintNothing(HWND window);  // BeginPaint then at once EndPaint
void RenderWindow(HWND window);  // Render, for Tick

// Every row's program functions are declared; only the chosen row's are used, and so defined.
#define TW_PROGRAM(name, charset, settings, hooks, declares, gallery) declares
#include "programs/programs.def"
#undef TW_PROGRAM

enum class ProgramId {
#define TW_PROGRAM(name, ...) name,
#include "programs/programs.def"
#undef TW_PROGRAM
};

// Rows not chosen are discarded statements, so their hooks are never referenced.
template <ProgramId id>
constexpr auto RowOf() {
#define TW_PROGRAM(name, charset, settings, hooks, declares, gallery) \
  if constexpr (id == ProgramId::name)                                \
    return ProgramRow<TW_PROGRAM_CHAR_##charset>{{settings}, {hooks}}; \
  else
#include "programs/programs.def"
#undef TW_PROGRAM
  {
  }
}

#ifndef TW_PROGRAM_ID
#error "the frame is built for one program: define TW_PROGRAM_ID as its name"
#endif
inline constexpr auto kProgram = RowOf<ProgramId::TW_PROGRAM_ID>();
inline constexpr const auto& kSettings = kProgram.settings;
inline constexpr const ProgramHooks& kHooks = kProgram.hooks;
