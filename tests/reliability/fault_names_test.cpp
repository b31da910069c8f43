// Every operation name TEXTWAYS_FAIL accepts makes its call fail as the platform reports that
// failure, with "fault injected" on the call's trace line; without the fault the same call works.
// The names come from the platform (faults::Names), so a name without a row here fails the test.
#include <gtest/gtest.h>

#include <d3dx9.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "display/screen.h"
#include "runtime/faults.h"
#include "runtime/settings.h"
#include "runtime/trace.h"

namespace tw::test {
namespace {

// A u"" literal next to an unprefixed one makes the whole concatenation char16_t, so the directory
// and "/2002.ttf" join at compile time without a conversion.
#define TW_WIDEN(s) u"" s
#define TW_BIN_DIR_U TW_WIDEN(TW_BIN_DIR)

// A window, the Direct3D object and a device, made with no fault in force.
struct Platform {
  // Platform has no destructor: the fixture's TearDown releases these three, and the rows only
  // borrow them.
  HWND window = nullptr;
  IDirect3D9* d3d = nullptr;
  IDirect3DDevice9* device = nullptr;

  // D3DFMT_UNKNOWN asks for no depth buffer. Any other format turns on the automatic one, so that
  // CreateDevice has a depth surface to make as well; the D24S8 and D16 rows depend on this.
  static D3DPRESENT_PARAMETERS Parameters(D3DFORMAT depth = D3DFMT_UNKNOWN) {
    D3DPRESENT_PARAMETERS p{};
    p.BackBufferWidth = 64;
    p.BackBufferHeight = 48;
    p.BackBufferFormat = D3DFMT_X8R8G8B8;
    p.Windowed = TRUE;
    p.SwapEffect = D3DSWAPEFFECT_DISCARD;
    p.EnableAutoDepthStencil = depth != D3DFMT_UNKNOWN;
    p.AutoDepthStencilFormat = depth;
    return p;
  }
  // Serves both SetUp, for the shared device, and DeviceWithDepth, for short-lived second devices
  // on the same window.
  HRESULT MakeDevice(D3DFORMAT depth, IDirect3DDevice9** out) {
    D3DPRESENT_PARAMETERS p = Parameters(depth);
    return d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &p, out);
  }
};

// Releases a COM object that was made, and tells whether it was not.
// The program's count on a COM object, read without changing it.
ULONG References(IUnknown* object) {
  // Release returns the count left once the AddRef is undone, so an object held once gives 1.
  object->AddRef();
  return object->Release();
}

template <typename T>
bool Missing(T* object) {
  // The object is dropped here because the rows also run without a fault, when the call succeeds.
  // Afterwards the pointer is only compared with null, not followed.
  if (object) object->Release();
  return object == nullptr;
}
bool MissingGdi(HGDIOBJ object) {
  if (object) DeleteObject(object);
  return object == nullptr;
}

// A compatible bitmap of side x side pixels on the screen's DC could not be made.
bool MissingCompatibleBitmap(int side) {
  // The screen's DC is only needed while the bitmap is made and goes back before the result is
  // judged, on success and failure alike.
  HDC screen = GetDC(nullptr);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, side, side);
  ReleaseDC(nullptr, screen);
  return MissingGdi(bitmap);
}

// Hands back the code rather than a bool, because the expected one depends on the fault:
// D3DERR_NOTAVAILABLE for the CreateDevice names, D3DERR_OUTOFVIDEOMEMORY for Alloc.
HRESULT DeviceWithDepth(Platform& p, D3DFORMAT depth) {
  IDirect3DDevice9* device = nullptr;
  HRESULT hr = p.MakeDevice(depth, &device);
  Missing(device);
  return hr;
}

// Takes over the caller's reference: the buffer is released whether or not the lock worked, so the
// caller must not use it afterwards. Unlock is called only to match a lock that succeeded.
template <typename Buffer>
HRESULT LockBuffer(Buffer* buffer) {
  void* data = nullptr;
  HRESULT hr = buffer->Lock(0, 0, &data, 0);
  if (SUCCEEDED(hr)) buffer->Unlock();
  buffer->Release();
  return hr;
}

// The class names differ from the fixture's "fault names", which is registered meanwhile. The
// class is unregistered at once, since a second registration of the same name would return 0 and
// look like the injected failure.
bool WindowClass(bool unicode) {
  ATOM atom;
  if (unicode) {
    WNDCLASSEXW c{};
    c.cbSize = sizeof c;
    c.lpfnWndProc = DefWindowProcW;
    c.lpszClassName = u"fault names W";
    atom = RegisterClassExW(&c);
    if (atom) UnregisterClassW(u"fault names W", nullptr);
  } else {
    WNDCLASSEXA c{};
    c.cbSize = sizeof c;
    c.lpfnWndProc = DefWindowProcA;
    c.lpszClassName = "fault names A";
    atom = RegisterClassExA(&c);
    if (atom) UnregisterClassA("fault names A", nullptr);
  }
  return atom == 0;
}

// One name can have several rows, as Lock has for vertex and index buffers. The traced name
// differs from the fault's where the fault is narrower or broader than one call, as with
// CreateDevice:D16 or Alloc.
struct Row {
  const char* fault;   // the name given to TEXTWAYS_FAIL
  const char* traced;  // the call's name on its trace line
  // Makes the call once; true when it failed as the platform reports that failure.
  std::function<bool(Platform&)> fails;
};

// Each lambda runs twice on the same Platform, first without and then with its fault, so it must
// free whatever it makes and leave the shared device usable. To add a fault name, add a row whose
// lambda returns true only for the exact failure expected.
const std::vector<Row>& Rows() {
  static const std::vector<Row> rows = {
      {"Direct3DCreate9", "Direct3DCreate9", [](Platform&) { return Missing(Direct3DCreate9(D3D_SDK_VERSION)); }},
      {"CreateDevice", "IDirect3D9::CreateDevice",
       [](Platform& p) { return DeviceWithDepth(p, D3DFMT_UNKNOWN) == D3DERR_NOTAVAILABLE; }},
      {"CreateDevice:D24S8", "IDirect3D9::CreateDevice",
       [](Platform& p) { return DeviceWithDepth(p, D3DFMT_D24S8) == D3DERR_NOTAVAILABLE; }},
      {"CreateDevice:D16", "IDirect3D9::CreateDevice",
       [](Platform& p) { return DeviceWithDepth(p, D3DFMT_D16) == D3DERR_NOTAVAILABLE; }},
      {"CreateTexture", "IDirect3DDevice9::CreateTexture",
       [](Platform& p) {
         IDirect3DTexture9* t = nullptr;
         HRESULT hr = p.device->CreateTexture(16, 16, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t, nullptr);
         // Missing comes first so that a texture that was made is released even though the row
         // then returns false.
         return Missing(t) && hr == D3DERR_OUTOFVIDEOMEMORY;
       }},
      {"CreateVertexBuffer", "IDirect3DDevice9::CreateVertexBuffer",
       [](Platform& p) {
         IDirect3DVertexBuffer9* b = nullptr;
         HRESULT hr = p.device->CreateVertexBuffer(64, 0, D3DFVF_XYZRHW, D3DPOOL_MANAGED, &b, nullptr);
         return Missing(b) && hr == D3DERR_OUTOFVIDEOMEMORY;
       }},
      {"CreateIndexBuffer", "IDirect3DDevice9::CreateIndexBuffer",
       [](Platform& p) {
         IDirect3DIndexBuffer9* b = nullptr;
         HRESULT hr = p.device->CreateIndexBuffer(64, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &b, nullptr);
         return Missing(b) && hr == D3DERR_OUTOFVIDEOMEMORY;
       }},
      {"Lock", "IDirect3DVertexBuffer9::Lock",
       [](Platform& p) {
         IDirect3DVertexBuffer9* b = nullptr;
         // A failed preparation returns false, which the armed pass reports as a call that did not
         // fail; it cannot pass for the Lock failure under test.
         if (FAILED(p.device->CreateVertexBuffer(64, 0, D3DFVF_XYZRHW, D3DPOOL_MANAGED, &b, nullptr))) return false;
         return LockBuffer(b) == D3DERR_INVALIDCALL;
       }},
      {"Lock", "IDirect3DIndexBuffer9::Lock",
       [](Platform& p) {
         IDirect3DIndexBuffer9* b = nullptr;
         if (FAILED(p.device->CreateIndexBuffer(64, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &b, nullptr))) return false;
         return LockBuffer(b) == D3DERR_INVALIDCALL;
       }},
      {"LockRect", "IDirect3DTexture9::LockRect",
       [](Platform& p) {
         IDirect3DTexture9* t = nullptr;
         if (FAILED(p.device->CreateTexture(16, 16, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t, nullptr))) return false;
         // Zeroed first, so that the null check on pBits below shows that a failed LockRect handed
         // out no pointer.
         D3DLOCKED_RECT locked{};
         HRESULT hr = t->LockRect(0, &locked, nullptr, 0);
         if (SUCCEEDED(hr)) t->UnlockRect(0);
         t->Release();
         return hr == D3DERR_INVALIDCALL && locked.pBits == nullptr;
       }},
      {"BeginScene", "IDirect3DDevice9::BeginScene",
       [](Platform& p) {
         HRESULT hr = p.device->BeginScene();
         // Closes the scene on the shared device; with it left open, the next BeginScene would
         // fail without any fault.
         if (SUCCEEDED(hr)) p.device->EndScene();
         return hr == D3DERR_INVALIDCALL;
       }},
      {"EndStateBlock", "IDirect3DDevice9::EndStateBlock",
       [](Platform& p) {
         IDirect3DStateBlock9* block = nullptr;
         // EndStateBlock is only valid while a block is being recorded, so recording has to start
         // first, and the render state gives the block something to hold.
         if (FAILED(p.device->BeginStateBlock())) return false;
         p.device->SetRenderState(D3DRS_LIGHTING, FALSE);
         HRESULT hr = p.device->EndStateBlock(&block);
         return Missing(block) && hr == D3DERR_INVALIDCALL;
       }},
      {"D3DXCreateSprite", "D3DXCreateSprite",
       [](Platform& p) {
         ID3DXSprite* s = nullptr;
         HRESULT hr = D3DXCreateSprite(p.device, &s);
         return Missing(s) && hr == E_OUTOFMEMORY;
       }},
      {"D3DXCreateFontA", "D3DXCreateFontA",
       [](Platform& p) {
         ID3DXFont* f = nullptr;
         HRESULT hr = D3DXCreateFontA(p.device, 16, 0, FW_NORMAL, 1, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                      DEFAULT_QUALITY, DEFAULT_PITCH, "Arial", &f);
         return Missing(f) && hr == E_OUTOFMEMORY;
       }},
      {"D3DXCreateFontW", "D3DXCreateFontW",
       [](Platform& p) {
         ID3DXFont* f = nullptr;
         HRESULT hr = D3DXCreateFontW(p.device, 16, 0, FW_NORMAL, 1, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                      DEFAULT_QUALITY, DEFAULT_PITCH, u"Arial", &f);
         return Missing(f) && hr == E_OUTOFMEMORY;
       }},
      {"CreateFontW", "CreateFontW",
       [](Platform&) { return MissingGdi(CreateFontW(16, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"Arial")); }},
      {"CreateFontA", "CreateFontA",
       [](Platform&) { return MissingGdi(CreateFontA(16, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Arial")); }},
      {"CreateFontIndirectW", "CreateFontIndirectW",
       [](Platform&) {
         LOGFONTW f{};
         f.lfHeight = 16;
         return MissingGdi(CreateFontIndirectW(&f));
       }},
      {"CreateFontIndirectA", "CreateFontIndirectA",
       [](Platform&) {
         LOGFONTA f{};
         f.lfHeight = 16;
         return MissingGdi(CreateFontIndirectA(&f));
       }},
      {"CreateDIBSection", "CreateDIBSection",
       [](Platform&) {
         BITMAPINFO info{};
         info.bmiHeader.biSize = sizeof info.bmiHeader;
         info.bmiHeader.biWidth = 8;
         // A negative height asks for a top-down bitmap, here 8 x 8 at 32 bits.
         info.bmiHeader.biHeight = -8;
         info.bmiHeader.biPlanes = 1;
         info.bmiHeader.biBitCount = 32;
         info.bmiHeader.biCompression = BI_RGB;
         // Starts as a non-null dummy, so that finding null afterwards proves the failing call
         // cleared it.
         void* bits = reinterpret_cast<void*>(1);
         HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
         return MissingGdi(bitmap) && bits == nullptr;
       }},
      {"CreateCompatibleDC", "CreateCompatibleDC",
       [](Platform&) {
         HDC dc = CreateCompatibleDC(nullptr);
         // A memory DC is freed with DeleteDC, not DeleteObject, which is why MissingGdi does not
         // serve here.
         if (dc) DeleteDC(dc);
         return dc == nullptr;
       }},
      {"CreateCompatibleBitmap", "CreateCompatibleBitmap", [](Platform&) { return MissingCompatibleBitmap(8); }},
      {"CreateSolidBrush", "CreateSolidBrush", [](Platform&) { return MissingGdi(CreateSolidBrush(0x123456)); }},
      {"AddFontResourceA", "AddFontResourceA",
       [](Platform&) {
         const std::string file = std::string(TW_BIN_DIR) + "/2002.ttf";
         // The result is the number of fonts added, so 0 means failure. A font that was added is
         // removed again, to keep it out of later rows.
         int added = AddFontResourceA(file.c_str());
         if (added) RemoveFontResourceA(file.c_str());
         return added == 0;
       }},
      {"AddFontResourceW", "AddFontResourceW",
       [](Platform&) {
         const std::u16string file = TW_BIN_DIR_U u"/2002.ttf";
         int added = AddFontResourceW(file.c_str());
         if (added) RemoveFontResourceW(file.c_str());
         return added == 0;
       }},
      {"AddFontResourceExW", "AddFontResourceExW",
       [](Platform&) {
         const std::u16string file = TW_BIN_DIR_U u"/2002.ttf";
         int added = AddFontResourceExW(file.c_str(), FR_PRIVATE, nullptr);
         // A font added with FR_PRIVATE is only removed by a call with the same flags.
         if (added) RemoveFontResourceExW(file.c_str(), FR_PRIVATE, nullptr);
         return added == 0;
       }},
      {"Alloc", "CreateCompatibleBitmap", [](Platform&) { return MissingCompatibleBitmap(32); }},
      // A resource that cannot be made leaves no reference on its device behind.
      {"Alloc", "IDirect3DDevice9::CreateTexture",
       [](Platform& p) {
         // Taken before the call, when the fixture's own references are already counted. If the
         // count was 1 before, it must be 1 again after the failure; 2 would mean the unfinished
         // texture still holds the device.
         const ULONG before = References(p.device);
         IDirect3DTexture9* t = nullptr;
         HRESULT hr = p.device->CreateTexture(16, 16, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t, nullptr);
         return Missing(t) && hr == D3DERR_OUTOFVIDEOMEMORY && References(p.device) == before;
       }},
      {"Alloc", "IDirect3DDevice9::CreateVertexBuffer",
       [](Platform& p) {
         const ULONG before = References(p.device);
         IDirect3DVertexBuffer9* b = nullptr;
         HRESULT hr = p.device->CreateVertexBuffer(4096, 0, D3DFVF_XYZRHW, D3DPOOL_MANAGED, &b, nullptr);
         return Missing(b) && hr == D3DERR_OUTOFVIDEOMEMORY && References(p.device) == before;
       }},
      {"Alloc", "IDirect3D9::CreateDevice",
       [](Platform& p) { return DeviceWithDepth(p, D3DFMT_D24S8) == D3DERR_OUTOFVIDEOMEMORY; }},
      {"RegisterClassExW", "RegisterClassExW", [](Platform&) { return WindowClass(true); }},
      {"RegisterClassExA", "RegisterClassExA", [](Platform&) { return WindowClass(false); }},
      {"CreateWindowExW", "CreateWindowExW",
       [](Platform&) {
         // Uses the class that SetUp registered, so without the fault nothing but the window
         // itself has to be made.
         HWND w = CreateWindowExW(0, u"fault names", u"w", WS_POPUP, 0, 0, 32, 32, nullptr, nullptr, nullptr, nullptr);
         if (w) DestroyWindow(w);
         return w == nullptr;
       }},
      {"CreateWindowExA", "CreateWindowExA",
       [](Platform&) {
         HWND w = CreateWindowExA(0, "fault names", "w", WS_POPUP, 0, 0, 32, 32, nullptr, nullptr, nullptr, nullptr);
         if (w) DestroyWindow(w);
         return w == nullptr;
       }},
  };
  return rows;
}

// A file that cannot be opened gives no lines, which the trace test then reports as 0 injected
// faults instead of 1.
std::vector<std::string> ReadLines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Gives each test default settings, a fresh screen, and a window and device of its own. A failed
// ASSERT in SetUp skips the test body but still runs TearDown, so TearDown checks each handle
// before freeing it.
class FaultNames : public ::testing::Test {
 protected:
  void SetUp() override {
    // Settings and faults are put back before anything is created, since a fault left in force
    // could make the fixture's own calls fail.
    tw::settings::Mutable() = tw::settings::Settings();
    tw::faults::Reset();
    // The 320 x 240 screen leaves room for the 64 x 48 window at its origin.
    tw::display::Screen::Instance().Reset(320, 240);
    WNDCLASSEXW c{};
    c.cbSize = sizeof c;
    c.lpfnWndProc = DefWindowProcW;
    c.lpszClassName = u"fault names";
    ASSERT_NE(RegisterClassExW(&c), 0);
    p_.window = CreateWindowExW(0, u"fault names", u"fault names", WS_POPUP, 0, 0, 64, 48, nullptr, nullptr,
                                nullptr, nullptr);
    ASSERT_NE(p_.window, nullptr);
    p_.d3d = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_NE(p_.d3d, nullptr);
    ASSERT_EQ(p_.MakeDevice(D3DFMT_UNKNOWN, &p_.device), D3D_OK);
  }
  void TearDown() override {
    // A failed ASSERT can leave the trace open. Closing it first also keeps the releases below out
    // of it.
    tw::trace::Open("");
    tw::settings::Mutable() = tw::settings::Settings();
    tw::faults::Reset();
    if (p_.device) p_.device->Release();
    if (p_.d3d) p_.d3d->Release();
    if (p_.window) DestroyWindow(p_.window);
    // Comes after DestroyWindow, because a class with a live window cannot be unregistered, and
    // the next SetUp would then fail to register the name.
    UnregisterClassW(u"fault names", nullptr);
  }
  Platform p_;
};

TEST_F(FaultNames, EveryAcceptedNameHasItsCall) {
  // Sets, so the repeated Lock and Alloc rows count once each.
  std::set<std::string> accepted(tw::faults::Names().begin(), tw::faults::Names().end()), covered;
  for (const Row& row : Rows()) covered.insert(row.fault);
  // Equality works both ways: it catches an accepted name without a row and a row whose name is
  // not accepted.
  EXPECT_EQ(covered, accepted);
  EXPECT_EQ(tw::settings::KnownFaults(), tw::faults::Names());
}

// Runs each row twice. The clean pass shows that the call works by itself, so the failure in the
// armed pass can be put down to the fault; the trace of the armed pass must then name that call
// exactly once.
TEST_F(FaultNames, EachNameFailsItsCallAndSaysSoInTheTrace) {
  const std::string tracePath =
      (std::filesystem::temp_directory_path() / ("fault-names-" + std::to_string(getpid()) + ".trace")).string();
  for (const Row& row : Rows()) {
    SCOPED_TRACE(std::string(row.fault) + " on " + row.traced);
    tw::settings::Mutable().faults.clear();
    EXPECT_FALSE(row.fails(p_)) << "fails without the fault";

    std::string error;
    tw::settings::Settings parsed;
    // The name goes through the settings parser as text, for example "TEXTWAYS_FAIL=Lock", so the
    // test covers its spelling as well as its effect.
    ASSERT_TRUE(tw::settings::LoadFrom({std::string("TEXTWAYS_FAIL=") + row.fault}, &parsed, &error)) << error;
    // Only the faults are taken over; the other settings stay as SetUp left them.
    tw::settings::Mutable().faults = parsed.faults;
    tw::faults::Reset();
    // Opened after the clean pass, so that only the armed one is recorded. The rows share one
    // path, and the count below relies on Open starting the file afresh.
    ASSERT_TRUE(tw::trace::Open(tracePath));
    EXPECT_TRUE(row.fails(p_)) << "the call did not fail";
    // Closed before reading, so that the lines are in the file.
    tw::trace::Close();

    int injected = 0;
    for (const std::string& line : ReadLines(tracePath)) {
      if (line.find(" fault injected") == std::string::npos) continue;
      ++injected;
      // The space before the name and the "(" after it match the whole name: " CreateFontW(" is
      // not found in " D3DXCreateFontW(".
      EXPECT_NE(line.find(std::string(" ") + row.traced + "("), std::string::npos) << line;
    }
    // 0 would mean that the call failed for some other reason, 2 that the fault also hit another
    // call of the row.
    EXPECT_EQ(injected, 1);
  }
  std::filesystem::remove(tracePath);
}

// Only the calls program code makes count: one the platform makes inside itself (DefWindowProc's
// class brush, the D3DX font's memory DC) neither fails nor moves the count on.
TEST_F(FaultNames, CallsInsideThePlatformDoNotCount) {
  // The fault is set for the first CreateCompatibleDC that counts.
  tw::settings::Mutable().faults = {{"CreateCompatibleDC", 1}};
  tw::faults::Reset();
  ID3DXFont* font = nullptr;
  ASSERT_EQ(D3DXCreateFontW(p_.device, 16, 0, FW_NORMAL, 1, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                            DEFAULT_QUALITY, DEFAULT_PITCH, u"Arial", &font),
            D3D_OK);
  // GetDC needs a memory DC, so a non-null result shows that the platform's own call was not
  // failed.
  EXPECT_NE(font->GetDC(), nullptr);  // made inside ID3DXFont::GetDC
  font->Release();
  // Had the font's DC been counted, this would no longer be the first call and the fault would
  // have struck earlier.
  EXPECT_EQ(CreateCompatibleDC(nullptr), nullptr);  // the program's first
}

}  // namespace

}  // namespace tw::test
