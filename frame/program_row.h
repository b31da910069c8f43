// The frame's row of a program: its settings and hooks from programs/programs.def. The frame
// (textways_frame, built once) runs the row kFrameProgram, which frame/program_entry.cpp defines for
// the program it is compiled into, chosen by TW_PROGRAM_ID (the program's name, set by
// tw_add_program).
#pragma once

#include <windows.h>

#include <type_traits>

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

// The row the frame runs: an A program's settings or a W program's, and its hooks.
struct FrameProgram {
  const ProgramSettings<char>* narrow = nullptr;    // A programs: the ANSI entry points
  const ProgramSettings<char16_t>* wide = nullptr;  // W programs: the wide ones
  ProgramHooks hooks;
};

template <typename Char>
constexpr FrameProgram FrameProgramOf(const ProgramRow<Char>& row) {
  FrameProgram program;
  if constexpr (std::is_same_v<Char, char>)
    program.narrow = &row.settings;
  else
    program.wide = &row.settings;
  program.hooks = row.hooks;
  return program;
}

// Defined in each program by frame/program_entry.cpp; constant-initialised.
extern const FrameProgram kFrameProgram;

// A setting that is the same type in either character set: FrameSetting([](const auto& s) { return s.render; }).
template <typename Get>
auto FrameSetting(Get get) {
  return kFrameProgram.wide ? get(*kFrameProgram.wide) : get(*kFrameProgram.narrow);
}
