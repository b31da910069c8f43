// The D3DX objects' IUnknown: interfaces by identifier, counted references, the device reference
// they hold while alive, and the live-COM count of the trace's exit line.
#include "d3dx9/tests/device_fixture.h"
#include "runtime/trace.h"

namespace tw::test {

namespace {

using tw::test::DeviceTest;

class D3dxComTest : public DeviceTest {
 protected:
  // The device's program count, read without changing it.
  ULONG DeviceRefs() {
    device_->AddRef();
    return device_->Release();
  }
};

TEST_F(D3dxComTest, SpriteAndFontCountReferencesAndHoldTheirDevice) {
  struct Case {
    const char* name;
    const IID& own;
    const IID& other;
  } cases[] = {
      {"sprite", IID_ID3DXSprite, IID_ID3DXFont},
      {"font", IID_ID3DXFont, IID_ID3DXSprite},
  };
  for (const Case& c : cases) {
    const ULONG deviceRefs = DeviceRefs();
    const int live = tw::trace::LiveCom();
    IUnknown* object = nullptr;
    if (c.own == IID_ID3DXSprite) {
      ID3DXSprite* sprite = nullptr;
      ASSERT_EQ(D3DXCreateSprite(device_, &sprite), S_OK);
      object = sprite;
    } else {
      ID3DXFont* font = nullptr;
      ASSERT_EQ(D3DXCreateFontW(device_, 12, 0, 0, 1, FALSE, DEFAULT_CHARSET, 0, 0, 0, u"Arial", &font), S_OK);
      object = font;
    }
    EXPECT_EQ(tw::trace::LiveCom(), live + 1) << c.name;
    EXPECT_EQ(DeviceRefs(), deviceRefs + 1) << c.name;

    void* found = nullptr;
    EXPECT_EQ(object->QueryInterface(c.own, &found), S_OK) << c.name;
    EXPECT_EQ(found, object);
    void* unknown = nullptr;
    EXPECT_EQ(object->QueryInterface(IID_IUnknown, &unknown), S_OK) << c.name;
    EXPECT_EQ(unknown, object);
    void* other = &found;
    EXPECT_EQ(object->QueryInterface(c.other, &other), E_NOINTERFACE) << c.name;
    EXPECT_EQ(other, nullptr);
    EXPECT_EQ(object->QueryInterface(c.own, nullptr), E_POINTER) << c.name;

    EXPECT_EQ(object->AddRef(), 4u) << c.name;  // the creator's, two found, this one
    for (ULONG left = 3; left > 0; --left) EXPECT_EQ(object->Release(), left) << c.name;
    EXPECT_EQ(tw::trace::LiveCom(), live + 1) << c.name;
    EXPECT_EQ(object->Release(), 0u) << c.name;
    EXPECT_EQ(tw::trace::LiveCom(), live) << c.name;
    EXPECT_EQ(DeviceRefs(), deviceRefs) << c.name;
  }
}

}  // namespace

}  // namespace tw::test
