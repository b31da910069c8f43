// What a family program is asked to draw: the family, the user's text (a UTF-8 file, read with the
// C runtime and MultiByteToWideChar as a Win32 program reads one) and the face, from arguments
//   FAMILY [--text-file PATH] [--font NAME] [--font-file PATH] [--size PX] [--weight W] [--italic]
// --size is the em height in pixels at 96 pixels per inch: the family asks for it scaled to the
// screen's LOGPIXELSY. --font-file is added as the process's private font (AddFontResourceExW).
#pragma once

#include <string>
#include <vector>

#include "tools/gallery/families.h"

namespace families {

struct FamilyJob {
  std::string family;
  std::string textFile;  // empty: the sweep's own text
  std::string fontFile;
  std::u16string face;
  int sizePixels = 16;
  int weight = 400;
  bool italic = false;
};

// False with the reason for a bad argument.
bool ParseJob(const std::vector<std::string>& args, FamilyJob* job, std::string* error);

// A Windows command line split as the C runtime splits one (quotes group, \" is a quote, backslashes
// before a quote are halved).
std::vector<std::string> SplitCommandLine(const char* line);

// The text file's lines (CR LF or LF), UTF-16. False with the reason when it cannot be read or is
// not UTF-8.
bool ReadTextLines(const std::string& path, std::vector<std::u16string>* lines, std::string* error);

// Adds the job's font file as a private font and gives the font the families ask for at the
// screen's pixels per inch. False with the reason when the font file adds no face.
bool JobFont(const FamilyJob& job, FamilyFont* font, std::string* error);

}  // namespace families
