// A seeded, deterministic run of random scenes through the device (differential_scene.h): every
// scene gives the same back buffer, depth buffer and pixel counters with every shortcut on and
// with the general plan forced, at every instruction-set level the processor has.
#include <gtest/gtest.h>

#include <random>

#include "d3d9/tests/differential_scene.h"
#include "d3d9/tests/test_window.h"

namespace tw::test {
namespace {

class DifferentialTest : public DeviceTest {};

TEST_F(DifferentialTest, SeededScenesAreTheSameEveryWay) {
  std::mt19937 rng(20270104);
  const D3DFORMAT depths[] = {D3DFMT_UNKNOWN, D3DFMT_D16, D3DFMT_D24S8};
  constexpr int kScenesPerDevice = 2000;
  uint64_t written = 0;
  for (D3DFORMAT depth : depths) {
    if (device_) device_->Release(), device_ = nullptr;
    ASSERT_NE(MakeDevice(Sized(differential::kWidth, differential::kHeight, depth)), nullptr);
    for (int scene = 0; scene < kScenesPerDevice; ++scene) {
      std::vector<uint8_t> bytes(96 + rng() % 160);
      for (uint8_t& b : bytes) b = uint8_t(rng());
      differential::Picture first, other;
      const int way = differential::FirstDifference(device_, bytes.data(), bytes.size(), 1 << 14, &first, &other);
      if (way >= 0) {
        size_t pixel = 0;
        while (pixel < first.color.size() && first.color[pixel] == other.color[pixel]) ++pixel;
        ADD_FAILURE() << "depth format " << depth << ", scene " << scene << ": "
                      << differential::Ways()[size_t(way)].Name() << " differs from "
                      << differential::Ways()[0].Name() << " (first colour difference at pixel " << pixel
                      << "; written " << other.written << " against " << first.written << ")";
        return;
      }
      written += first.written;
    }
  }
  EXPECT_GT(written, 0u);
}

}  // namespace
}  // namespace tw::test
