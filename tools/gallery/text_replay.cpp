/*
 * Rebuilds the text calls of one frame by replaying a trace from its first line. TextCallsOf keeps
 * the fonts by handle and the current state of each DC, and copies that state into a TextCall at
 * each text line, so later changes do not touch calls already gathered. A WndProc line closes a
 * dispatch, and what was gathered since the previous one is a frame if something drew or
 * presented. SettledTextCalls asks for a frame by index, CapturedTextCalls for the last one before
 * a marker line.
 */
#include "tools/gallery/text_replay.h"

#include <algorithm>
#include <cstdlib>
#include <map>

#include "tools/gallery/trace_stats.h"

namespace gallery {
namespace {

// Decodes the sequence at `*i` and moves `*i` past it, by at least one byte, so that a caller's
// loop always gets on.
void AppendUtf8(const std::string& s, size_t* i, std::u16string* out) {
  const unsigned char c = static_cast<unsigned char>(s[*i]);
  char32_t cp = c;
  int more = 0;
  // The lead byte gives its low bits and the number of bytes to follow: C3 A9 starts with 3, then
  // (3 << 6) | 0x29 = 0xE9.
  if (c >= 0xF0) cp = c & 0x07, more = 3;
  else if (c >= 0xE0) cp = c & 0x0F, more = 2;
  else if (c >= 0xC0) cp = c & 0x1F, more = 1;
  ++*i;
  // Stops at the end of the string or at a byte that is no continuation, which is left for the
  // next call.
  for (int k = 0; k < more && *i < s.size() && (static_cast<unsigned char>(s[*i]) & 0xC0) == 0x80; ++k, ++*i)
    cp = (cp << 6) | (static_cast<unsigned char>(s[*i]) & 0x3F);
  if (cp >= 0x10000) {
    // Beyond 16 bits a surrogate pair is needed: 0x1F600 becomes 0xF600, giving 0xD83D and 0xDE00.
    cp -= 0x10000;
    out->push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
    out->push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
  } else {
    out->push_back(static_cast<char16_t>(cp));
  }
}

// Base 0 takes both decimal and 0x fields; a field that starts with no number, such as NULL, gives
// 0.
long Number(const std::string& field) { return std::strtol(field.c_str(), nullptr, 0); }

// A coordinate, held within a million pixels either way (a trace may say anything).
int Coord(long v) { return static_cast<int>(std::clamp(v, -1000000L, 1000000L)); }

// "(l, t, r, b)" as four numbers; false for NULL or anything else.
bool Rect(const std::string& field, int* l, int* t, int* r, int* b) {
  long v[4];
  // The outputs are written only once all four numbers are read, so a false return leaves them as
  // they were.
  if (std::sscanf(field.c_str(), "(%ld, %ld, %ld, %ld)", &v[0], &v[1], &v[2], &v[3]) != 4) return false;
  *l = Coord(v[0]), *t = Coord(v[1]), *r = Coord(v[2]), *b = Coord(v[3]);
  return true;
}

// The handle a call returned: the word after "-> " (or after the HRESULT for D3DX creations).
std::string Returned(const std::string& line) {
  // The last arrow counts, since a quoted argument may hold the same characters.
  const size_t arrow = line.rfind(") -> ");
  if (arrow == std::string::npos) return "";
  std::string rest = line.substr(arrow + 5);
  for (size_t at = 0; at < rest.size();) {
    size_t end = rest.find(' ', at);
    const std::string word = rest.substr(at, end == std::string::npos ? std::string::npos : end - at);
    // A handle is known by its '#', so a result code before it is passed over: "S_OK ID3DXFont#2"
    // gives ID3DXFont#2.
    if (word.find('#') != std::string::npos) return word;
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return "";
}

std::string OutValue(const std::string& line, const std::string& key) {
  const size_t arrow = line.rfind(") -> ");
  // The search starts at the arrow to pass over the arguments, and the leading space keeps a
  // longer name that ends in `key` from matching.
  const size_t at = line.find(" " + key + "=", arrow == std::string::npos ? 0 : arrow);
  if (at == std::string::npos) return "";
  const size_t start = at + key.size() + 2, end = line.find(' ', start);
  return line.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

TracedFont FontFromArgs(const std::vector<std::string>& a, size_t heightAt, size_t weightAt, size_t italicAt,
                        size_t qualityAt, size_t faceAt) {
  TracedFont f;
  // Both callers pass the face as the highest index, so this one test covers the other fields too.
  if (a.size() <= faceAt) return f;
  f.height = Coord(Number(a[heightAt]));
  f.weight = static_cast<int>(std::clamp(Number(a[weightAt]), 0L, 1000L));
  // Weight 0 is FW_DONTCARE, taken here as normal.
  if (f.weight == 0) f.weight = 400;
  f.italic = Number(a[italicAt]) != 0;
  f.quality = static_cast<int>(Number(a[qualityAt]));
  f.face = Unquote(a[faceAt]);
  return f;
}

// A DC's font before any is selected: the stock system font.
TracedFont SystemFont() { return {u"System", 16, 700, false, 0}; }

}  // namespace

std::u16string Unquote(const std::string& quoted) {
  std::u16string out;
  // A field that is not quoted, such as NULL, gives empty text, which TextCallsOf then leaves out.
  if (quoted.size() < 2 || quoted.front() != '"') return out;
  const size_t end = quoted.size() - 1;
  for (size_t i = 1; i < end;) {
    // An escape must end before the closing quote. \x41 takes four characters and gives the one
    // UTF-16 unit 0x41; an unlisted letter stands for itself, which also serves \" and \\.
    if (quoted[i] == '\\' && i + 1 < end) {
      const char e = quoted[i + 1];
      if (e == 'n') out += u'\n', i += 2;
      else if (e == 'r') out += u'\r', i += 2;
      else if (e == 't') out += u'\t', i += 2;
      else if (e == 'x' && i + 3 < end) out += static_cast<char16_t>(std::strtol(quoted.substr(i + 2, 2).c_str(), nullptr, 16)), i += 4;
      else out += static_cast<char16_t>(e), i += 2;
      continue;
    }
    AppendUtf8(quoted, &i, &out);
  }
  return out;
}

std::vector<std::string> SplitArguments(const std::string& line) {
  std::vector<std::string> fields;
  const size_t open = line.find('(');
  if (open == std::string::npos) return fields;
  int depth = 0;
  bool quoted = false;
  std::string field;
  for (size_t i = open + 1; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted) {
      field += c;
      // The escaped character is taken along with its backslash, so that \" does not end the
      // string.
      if (c == '\\' && i + 1 < line.size()) field += line[++i];
      else if (c == '"') quoted = false;
      continue;
    }
    if (c == '"') quoted = true;
    if (c == '(') ++depth;
    // An inner parenthesis only steps the depth down; the one met at depth 0 closes the call.
    if (c == ')' && depth-- == 0) {
      // An empty list "()" gives no fields, whereas "(a, )" gives a second, empty one.
      if (!field.empty() || !fields.empty()) fields.push_back(field);
      return fields;
    }
    // Commas inside a rectangle are at depth 1 and stay in its field.
    if (c == ',' && depth == 0) {
      fields.push_back(field);
      field.clear();
      while (i + 1 < line.size() && line[i + 1] == ' ') ++i;
      continue;
    }
    field += c;
  }
  return fields;
}

namespace {

// Walks the trace's frames; `frame` the index whose calls are wanted (npos: the last before
// `until`, or the last of all).
std::vector<TextCall> TextCallsOf(const std::vector<std::string>& lines, size_t frame, const std::string& until) {
  std::map<std::string, TracedFont> fonts;     // HFONT#n and ID3DXFont#n as created
  std::map<std::string, bool> windowDc;         // HDC#n: true for a window's, false for a memory DC
  std::map<std::string, TracedFont> dcFont;     // the font selected into each DC
  std::map<std::string, uint32_t> dcColour;     // its text colour (COLORREF)
  std::map<std::string, uint32_t> dcBkColour;   // its background colour (COLORREF)
  std::map<std::string, bool> dcOpaque;         // its background mode is OPAQUE (the default)
  // `pending` holds the calls since the last WndProc line, `last` those of the latest complete
  // frame.
  std::vector<TextCall> pending, last;
  bool pendingFrame = false;
  size_t frames = 0;
  for (const std::string& line : lines) {
    // Tested before the line is replayed; calls whose WndProc line has not come yet are not
    // returned.
    if (!until.empty() && line.find(until) != std::string::npos) return last;
    const std::string name = CallName(line);
    if (name.empty()) continue;
    // The WndProc line follows the calls its dispatch made, so it decides what becomes of them.
    if (name == "WndProc") {
      if (pendingFrame) {
        if (frames == frame) return pending;
        ++frames;
        last = pending;
      }
      // Only the calls are dropped; fonts and DC state carry over to later dispatches.
      pending.clear();
      pendingFrame = false;
      continue;
    }
    // The same test as ReadTrace's MarksFrame; the two must agree, or a frame index would mean
    // different frames.
    if (name == "IDirect3DDevice9::Present" || IsDrawCall(name)) pendingFrame = true;
    const std::vector<std::string> a = SplitArguments(line);
    const std::string out = Returned(line);
    if (name == "CreateFontW" || name == "CreateFontA") {
      // The numbers are the positions of height, weight, italic, quality and face in CreateFont's
      // parameters; D3DXCreateFont below has the device first and its own order.
      if (!out.empty()) fonts[out] = FontFromArgs(a, 0, 4, 5, 11, 13);
    } else if (name == "D3DXCreateFontA" || name == "D3DXCreateFontW") {
      if (!out.empty()) fonts[out] = FontFromArgs(a, 1, 3, 5, 8, 10);
    } else if (name == "CreateCompatibleDC" || name == "GetDC" || name == "BeginPaint" || name == "GetWindowDC") {
      if (!out.empty()) {
        // GetDC(NULL) gives the screen's DC, not a window's, so it does not count as one.
        windowDc[out] = name != "CreateCompatibleDC" && !a.empty() && a[0] != "NULL";
        // A DC handle returned again starts from the GDI defaults, not from what was set under
        // that name before.
        dcFont[out] = SystemFont();
        dcColour[out] = 0;
        dcBkColour[out] = 0xFFFFFF;
        dcOpaque[out] = true;
      }
    } else if (name == "SelectObject" && a.size() >= 2) {
      // Bitmaps, pens and brushes are selected by the same call; not being in `fonts`, they leave
      // the font alone.
      if (auto f = fonts.find(a[1]); f != fonts.end()) dcFont[a[0]] = f->second;
      else if (a[1].rfind("SYSTEM_FONT", 0) == 0) dcFont[a[0]] = SystemFont();
    } else if (name == "SetTextColor" && a.size() >= 2) {
      dcColour[a[0]] = static_cast<uint32_t>(Number(a[1]));
    } else if (name == "SetBkColor" && a.size() >= 2) {
      dcBkColour[a[0]] = static_cast<uint32_t>(Number(a[1]));
    } else if (name == "SetBkMode" && a.size() >= 2) {
      dcOpaque[a[0]] = Number(a[1]) == 2;  // OPAQUE; TRANSPARENT is 1
    } else if (name == "TextOutW" || name == "TextOutA" || name == "ExtTextOutW" || name == "ExtTextOutA" ||
               name == "DrawTextW" || name == "DrawTextA") {
      TextCall c;
      c.call = name;
      const std::string& dc = a.empty() ? std::string() : a[0];
      // A DC whose creation or setters the trace does not show gets the defaults: system font,
      // black on opaque white, off screen.
      c.font = dcFont.count(dc) ? dcFont[dc] : SystemFont();
      const uint32_t ref = dcColour.count(dc) ? dcColour[dc] : 0;
      // COLORREF keeps red in the low byte and ARGB keeps blue there, so the two swap: 0x336699
      // becomes 0xFF996633.
      c.argb = 0xFF000000u | (ref & 0xFF) << 16 | (ref & 0xFF00) | (ref >> 16 & 0xFF);
      c.onScreen = windowDc.count(dc) && windowDc[dc];
      c.opaque = !dcOpaque.count(dc) || dcOpaque[dc];
      const uint32_t bk = dcBkColour.count(dc) ? dcBkColour[dc] : 0xFFFFFF;
      c.bkArgb = 0xFF000000u | (bk & 0xFF) << 16 | (bk & 0xFF00) | (bk >> 16 & 0xFF);
      if (name.rfind("DrawText", 0) == 0) {
        // Without a readable rectangle the text has no place and is left out, though its dispatch
        // still counts as a frame.
        if (a.size() < 5 || !Rect(a[3], &c.x, &c.y, &c.right, &c.bottom)) continue;
        c.drawText = true;
        c.text = Unquote(a[1]);
        c.format = static_cast<uint32_t>(Number(a[4]));
      } else if (name.rfind("TextOut", 0) == 0) {
        if (a.size() < 4) continue;
        c.x = Coord(Number(a[1])), c.y = Coord(Number(a[2]));
        c.text = Unquote(a[3]);
      } else {
        if (a.size() < 6) continue;
        c.x = Coord(Number(a[1])), c.y = Coord(Number(a[2]));
        // ExtTextOut has its options and rectangle between the point and the string.
        c.text = Unquote(a[5]);
      }
      if (!c.text.empty()) pending.push_back(std::move(c));
    } else if (name == "ID3DXFont::DrawTextA" || name == "ID3DXFont::DrawTextW") {
      TextCall c;
      c.call = name;
      if (a.size() < 6 || !Rect(a[3], &c.x, &c.y, &c.right, &c.bottom)) continue;
      c.drawText = true;
      c.text = Unquote(a[1]);
      c.format = static_cast<uint32_t>(Number(a[4]));
      // D3DCOLOR is ARGB already and needs no swap. The unsigned parse keeps values such as
      // 0xFFFFFFFF whole where long has 32 bits.
      c.argb = static_cast<uint32_t>(std::strtoul(a[5].c_str(), nullptr, 0));
      const std::string font = OutValue(line, "font");
      if (auto f = fonts.find(font); f != fonts.end()) c.font = f->second;
      else continue;  // a trace that does not say which font drew
      c.onScreen = true;  // onto the back buffer, directly or through a sprite
      if (!c.text.empty()) pending.push_back(std::move(c));
    }
  }
  // Getting here with an index means that the trace has no such frame.
  return frame == std::string::npos ? last : std::vector<TextCall>();
}

}  // namespace

std::vector<TextCall> SettledTextCalls(const std::vector<std::string>& lines, size_t frame) {
  return TextCallsOf(lines, frame, "");
}

std::vector<TextCall> CapturedTextCalls(const std::vector<std::string>& lines, const std::string& until) {
  return TextCallsOf(lines, std::string::npos, until);
}

}  // namespace gallery
