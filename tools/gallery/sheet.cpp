/*
 * Lays out the program windows as a captioned grid of four columns, one titled block per group,
 * and saves it as a picture. A first pass counts the rows of each group to size the sheet; a
 * second draws with a running y. Both passes must add the same heights for titles and rows, or the
 * last rows would fall outside the sheet. Each result's entry must be set, since it is read
 * without a check.
 */
#include "tools/gallery/sheet.h"

#include <algorithm>

#include "tools/gallery/picture.h"

namespace gallery {
namespace {
constexpr int kColumns = 4;
constexpr int kCellWidth = 410;    // half of the widest window (800) and a margin
constexpr int kCellHeight = 306;
constexpr int kCaption = 26;
constexpr int kGroupTitle = 34;
constexpr int kMargin = 12;
constexpr uint32_t kBackground = 0x00202428;
constexpr uint32_t kText = 0x00E8E8E8;
constexpr uint32_t kDim = 0x00A0A8B0;
}  // namespace

bool WriteSheet(const std::string& outDir, const std::vector<ProgramResult>& results, const std::string& path,
                std::string* error) {
  // The groups of the programs run, in the order they first appear.
  std::vector<std::string> shown;
  for (const ProgramResult& r : results)
    if (std::find(shown.begin(), shown.end(), r.entry->group) == shown.end()) shown.push_back(r.entry->group);
  int rows = 0;
  for (const std::string& group : shown) {
    int n = static_cast<int>(std::count_if(results.begin(), results.end(),
                                           [&](const ProgramResult& r) { return r.entry->group == group; }));
    // Rounds up, as a group always starts on a new row: 5 programs take (5 + 3) / 4 = 2 rows.
    rows += (n + kColumns - 1) / kColumns;
  }
  const int groups = static_cast<int>(shown.size());
  const int width = kMargin * 2 + kColumns * kCellWidth;
  const int height = 60 + groups * kGroupTitle + rows * (kCellHeight + kCaption) + kMargin;
  Picture sheet(width, height, kBackground);
  sheet.Label("textways: " + std::to_string(results.size()) + " ways to draw text, side by side", kMargin, 14, 22, kText);

  int y = 60;
  for (const std::string& group : shown) {
    sheet.Label(group, kMargin, y + 6, 17, kDim);
    y += kGroupTitle;
    int column = 0;
    for (const ProgramResult& r : results) {
      if (r.entry->group != group) continue;
      const int x = kMargin + column * kCellWidth;
      Picture window;
      if (r.ok && Picture::Load(outDir + "/" + r.picture, &window)) {
        Picture small = window.Reduce(2);
        sheet.Draw(small, x, y);
      } else {
        // Also reached when the run succeeded but its picture does not load.
        sheet.Fill(x, y, kCellWidth - 10, kCellHeight - 10, 0x00401010);
        sheet.Label("did not run", x + 12, y + 20, 16, kText);
      }
      std::string caption = r.entry->name;
      // A negative cost means there is no figure to show.
      if (r.costMicroseconds >= 0) caption += "   " + std::to_string(r.costMicroseconds) + " us/frame";
      sheet.Label(caption, x, y + kCellHeight + 2, 15, kText);
      if (++column == kColumns) {
        column = 0;
        y += kCellHeight + kCaption;
      }
    }
    // Closes a partly filled row. A full one has already moved y and reset column to 0, so a group
    // of exactly 4 is not advanced twice.
    if (column) y += kCellHeight + kCaption;
  }
  return sheet.Save(path, error);
}

}  // namespace gallery
