// The frame's row of the program this file is compiled into (TW_PROGRAM_ID, set by tw_add_program):
// the one part of the frame compiled once for each program.
#include "frame/program_row.h"

#ifndef TW_PROGRAM_ID
#error "the frame's row is built for one program: define TW_PROGRAM_ID as its name"
#endif

namespace {
constexpr auto kRow = RowOf<ProgramId::TW_PROGRAM_ID>();
}  // namespace

constinit const FrameProgram kFrameProgram = FrameProgramOf(kRow);
