// The harness tested on a client of its own (probe_client.cpp), so that a
// failing game test points at the game and not at the harness.
#include <signal.h>

#include <string>

#include "tests/e2e/fixture.h"
#include "tests/e2e/probe_layout.h"

namespace e2e {
namespace {

constexpr int kProbeX = 300, kProbeY = 200;

class HarnessTest : public XvfbTest {
 protected:
  void SetUp() override {
    XvfbTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    probe_ = std::make_unique<Process>(
        std::vector<std::string>{PMK_E2E_PROBE, std::to_string(kProbeX),
                                 std::to_string(kProbeY)},
        folder_.path(), Environment({{"DISPLAY", server().DisplayName()}}),
        folder_.File("probe.out"), folder_.File("probe.err"));
    ASSERT_TRUE(probe_->started());
    ASSERT_TRUE(Said("ready")) << probe_->Stderr();
  }

  bool Said(const std::string& line) {
    return WaitFor([&] {
      return (probe_->Stdout()).find(line + "\n") != std::string::npos;
    });
  }

  std::optional<TopWindow> Named(const std::string& name) {
    return server().FindWindow(
        [&](const TopWindow& w) { return w.name == name; });
  }

  std::unique_ptr<Process> probe_;
};

TEST_F(HarnessTest, ListsWindowsWithGeometryNamesAndOutlines) {
  const auto probe = Named(probe::kName);
  const auto backdrop = Named("backdrop");
  ASSERT_TRUE(probe && backdrop) << Listing();

  EXPECT_EQ(probe->x, kProbeX);
  EXPECT_EQ(probe->y, kProbeY);
  EXPECT_EQ(probe->width, probe::kWidth);
  EXPECT_EQ(probe->height, probe::kHeight);
  EXPECT_TRUE(probe->overrideRedirect);
  EXPECT_EQ(probe->utf8Name, probe::kUtf8Name);
  EXPECT_TRUE(probe->shaped);
  Mask expected(probe::kWidth, probe::kHeight);
  for (const probe::Band& b : probe::kShape) {
    for (int y = b.y; y < b.y + b.height; ++y) {
      for (int x = b.x; x < b.x + b.width; ++x) expected.Set(x, y, true);
    }
  }
  EXPECT_EQ(probe->ShapeMask(), expected)
      << probe->ShapeMask().Compare(expected);

  // An unshaped window still reports one rectangle, covering it whole.
  EXPECT_FALSE(backdrop->shaped);
  ASSERT_EQ(backdrop->shape.size(), 1u);
  EXPECT_EQ(backdrop->shape[0].width, backdrop->width);
  EXPECT_EQ(backdrop->shape[0].height, backdrop->height);
  EXPECT_EQ(backdrop->x, kProbeX - probe::kBackdropMargin);

  // The probe is stacked above the backdrop and hides exactly its own
  // outline of it.
  const auto stack = server().MappedWindows();
  const Mask hidden = XServer::VisibleMask(*backdrop, stack);
  EXPECT_EQ(hidden.Count(),
            backdrop->width * backdrop->height - expected.Count());
  EXPECT_EQ(XServer::VisibleMask(*probe, stack), expected);
}

TEST_F(HarnessTest, ReadsBackThePixelsOnScreen) {
  server().MoveMouse(0, 0);
  const auto probe = Named(probe::kName);
  ASSERT_TRUE(probe) << Listing();
  bool same = WaitFor([&] {
    const Image img = server().Grab(*probe);
    for (int y = 0; y < probe->height; ++y) {
      for (int x = 0; x < probe->width; ++x) {
        const unsigned want = probe->Covers(probe->x + x, probe->y + y)
                                  ? probe::ProbeColour(x, y)
                                  : probe::kBackdropRgb;  // cut away
        if (img.At(probe->x + x, probe->y + y) != want) return false;
      }
    }
    return true;
  });
  EXPECT_TRUE(same);
  // Off-screen parts are clipped, not failed.
  const Image corner = server().Grab(1000, 750, 100, 100);
  EXPECT_EQ(corner.width, 24);
  EXPECT_EQ(corner.height, 18);
}

TEST_F(HarnessTest, ClicksLandWhereTheOutlineIs) {
  // Inside the bar of the gate: the probe gets it, in its own coordinates.
  server().Click(kProbeX + 5, kProbeY + 3);
  EXPECT_TRUE(Said("press probe 5 3 1"));
  // Between the posts the probe is cut away: the backdrop gets the press.
  server().Click(kProbeX + 20, kProbeY + 20, kRightButton);
  EXPECT_TRUE(Said("press backdrop 30 30 3"));
}

TEST_F(HarnessTest, TypesKeysIntoTheFocusedWindow) {
  ASSERT_TRUE(Said("focus"));
  const auto probe = Named(probe::kName);
  ASSERT_TRUE(probe);
  EXPECT_EQ(server().FocusedWindow(), probe->id);
  server().TapKey("Return");
  const auto status = probe_->WaitExit();
  ASSERT_TRUE(status) << "the probe did not end on Return";
  EXPECT_TRUE(status->exited && status->code == 0) << status->Describe();
  EXPECT_TRUE(WaitFor([&] { return !Named(probe::kName); }));
}

TEST_F(HarnessTest, SignalsEndAProgramAndTellHow) {
  EXPECT_TRUE(probe_->Running());
  probe_->Signal(SIGTERM);
  const auto status = probe_->WaitExit();
  ASSERT_TRUE(status);
  EXPECT_FALSE(status->exited);
  EXPECT_EQ(status->signal, SIGTERM) << status->Describe();
  EXPECT_FALSE(probe_->Running());
}

TEST_F(HarnessTest, ServersRunSideBySide) {
  XServer second(640, 480, folder_.File("second.log"));
  ASSERT_TRUE(second.ok()) << second.error();
  EXPECT_NE(second.DisplayName(), server().DisplayName());
  // The probe lives on the first server only.
  EXPECT_TRUE(second.MappedWindows().empty());
  EXPECT_EQ(second.GrabScreen().width, 640);
}

}  // namespace
}  // namespace e2e
