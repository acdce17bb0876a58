// What platform.h promises of pictures, cursors and menus, on every
// backend: sizes and names, the cap on a picture's pixels, what a destroyed
// picture leaves, menus with separators and submenus, their captions, and
// the handler of the item chosen from an open menu.
#include <climits>

#include "tests/contract/fixture.h"

namespace contract {
namespace {

using platform::HMENU;
using platform::HPICTURE;

// Drives pictures, cursors and popup menus through the platform calls and reads the results back
// through other platform calls. Handles are made, used, destroyed and then used again, since a
// dead or null handle has to answer with a neutral value: 0, an empty string, null or -1. Menus
// builds one menu tree before each of its tests, and the items of that tree add their numbers to
// chosen, so the list keeps the order in which handlers ran. A choice is set up with
// ChooseInNextMenu before TrackPopupMenu opens the menu.
class Pictures : public Contract {};

// The size asked for, whether a picture should come of it, and the size it then reports; a refused
// one reports 0 x 0, as a null handle does.
struct SizeCase {
  int width, height;
  bool made;
  int madeWidth, madeHeight;
};

// 2^24 pixels at the most; a negative side counts as none.
TEST_F(Pictures, AreMadeUpToTwoToTheTwentyFourPixels) {
  // 4096 x 4096 is 16777216, exactly 2^24, and passes; 4097 x 4096 is 4096 pixels more and is
  // refused. INT_MAX squared is 1 modulo 2^32, so a pixel count kept in 32 bits would wrap and let
  // that case through.
  const SizeCase cases[] = {
      {3, 2, true, 3, 2},
      {-4, 5, true, 0, 5},
      {4096, 4096, true, 4096, 4096},
      {4097, 4096, false, 0, 0},
      {1 << 13, 1 << 13, false, 0, 0},
      {INT_MAX, INT_MAX, false, 0, 0},
  };
  for (const SizeCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    // One pixel value goes in whatever the size, so a list shorter than the picture has to be
    // accepted.
    HPICTURE p = platform::CreatePicture(c.width, c.height, {0xFF0000FFu}, "p");
    EXPECT_EQ(p != nullptr, c.made);
    EXPECT_EQ(platform::PictureWidth(p), c.madeWidth);
    EXPECT_EQ(platform::PictureHeight(p), c.madeHeight);
    platform::DestroyPicture(p);
  }
}

TEST_F(Pictures, ADestroyedPictureIsDeadAndLeavesItsWindow) {
  HPICTURE p = platform::CreatePicture(12, 12, {}, "Pic(3)");
  EXPECT_EQ(platform::PictureName(p), "Pic(3)");
  platform::HWND w = Shown("sfrmL");
  platform::SetWindowPicture(w, p);
  EXPECT_EQ(platform::GetWindowPicture(w), p);
  platform::HCTL image = platform::CreateImage(w, 0, 0, TwX(12), TwY(12), p);
  EXPECT_EQ(platform::GetControlText(image), "Pic(3)");
  // The window still shows the picture and the image control was made from it, so the picture dies
  // while in use.
  platform::DestroyPicture(p);
  EXPECT_EQ(platform::GetWindowPicture(w), nullptr);
  EXPECT_EQ(platform::PictureWidth(p), 0);
  EXPECT_EQ(platform::PictureName(p), "");
  platform::SetWindowPicture(w, p);  // dead: no picture
  EXPECT_EQ(platform::GetWindowPicture(w), nullptr);
  platform::DoEvents();  // repainted without it
  platform::DestroyPicture(p);
  platform::DestroyPicture(nullptr);
  EXPECT_EQ(platform::PictureWidth(nullptr), 0);
  EXPECT_EQ(platform::PictureHeight(nullptr), 0);
  EXPECT_EQ(platform::PictureName(nullptr), "");
}

TEST_F(Pictures, CursorsComeFromLivePicturesAndStandardOnesStay) {
  std::vector<std::uint32_t> argb(16 * 16, 0xFF000000u);
  argb[0] = 0;  // transparent
  HPICTURE p = platform::CreatePicture(16, 16, argb, "cursor");
  platform::HCURSOR made = platform::CreateCursor(p, 7, 7);
  EXPECT_NE(made, nullptr);
  // The cursor was made first and is set on a window below, so it must not need its picture any
  // more.
  platform::DestroyPicture(p);
  EXPECT_EQ(platform::CreateCursor(p, 0, 0), nullptr);
  EXPECT_EQ(platform::CreateCursor(nullptr, 0, 0), nullptr);
  platform::HWND w = Shown("frmStart");
  platform::SetWindowCursor(w, made);
  platform::DestroyCursor(made);  // the window shows the arrow then
  platform::DestroyCursor(nullptr);
  for (auto which :
       {platform::StandardCursor::Arrow, platform::StandardCursor::Cross}) {
    platform::HCURSOR standard = platform::GetStandardCursor(which);
    ASSERT_NE(standard, nullptr);
    platform::DestroyCursor(standard);  // never destroyed
    // The same handle comes back after the destroy, so a standard cursor can be shared by several
    // windows.
    EXPECT_EQ(platform::GetStandardCursor(which), standard);
    platform::SetWindowCursor(w, standard);
  }
  platform::DoEvents();
}

// The popup menu's shape: a submenu of five scores, separators, two items.
class Menus : public Contract {
 protected:
  void SetUp() override {
    Contract::SetUp();
    root = platform::CreatePopupMenu();
    scores = platform::CreatePopupMenu();
    ASSERT_NE(root, nullptr);
    ASSERT_NE(scores, nullptr);
    for (int i = 0; i < 5; ++i) {
      platform::AppendMenuItem(scores, "score " + std::to_string(i),
                               [this, i] { chosen.push_back(i); });
    }
    platform::AppendSubmenu(root, "ハイスコア", scores);
    platform::AppendMenuSeparator(root);
    // The id returned is the item's place in its menu: the submenu is 0 and the separator 1, so
    // this item is 2.
    version = platform::AppendMenuItem(root, "バージョン情報",
                                       [this] { chosen.push_back(10); });
    platform::AppendMenuSeparator(root);
    end = platform::AppendMenuItem(root, "終了",
                                   [this] { chosen.push_back(11); });
  }
  // Only root is destroyed here, because scores goes with the menu it was appended to.
  void TearDown() override {
    platform::DestroyMenu(root);
    Contract::TearDown();
  }
  HMENU root = nullptr, scores = nullptr;
  // -1 is also what a failed append returns, so an id that was never set cannot pass for an item.
  int version = -1, end = -1;
  std::vector<int> chosen;
};

TEST_F(Menus, ItemsSeparatorsAndSubmenusTakeIdsInOrder) {
  EXPECT_EQ(version, 2);
  EXPECT_EQ(end, 4);
  const char* captions[] = {"ハイスコア", "-", "バージョン情報", "-", "終了"};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(platform::GetMenuItemCaption(root, i), captions[i]) << i;
  }
  EXPECT_EQ(platform::GetMenuItemCaption(root, 5), "");
  EXPECT_EQ(platform::GetMenuItemCaption(root, -1), "");
  EXPECT_EQ(platform::GetMenuItemCaption(scores, 4), "score 4");
}

TEST_F(Menus, CaptionsChangeButSeparatorsKeepTheirs) {
  platform::SetMenuItemCaption(scores, 2, "2004/07/09 21:03:45,120");
  EXPECT_EQ(platform::GetMenuItemCaption(scores, 2), "2004/07/09 21:03:45,120");
  platform::SetMenuItemCaption(root, 1, "not a separator");
  EXPECT_EQ(platform::GetMenuItemCaption(root, 1), "-");
  platform::SetMenuItemCaption(root, 9, "x");  // no such item
  platform::SetMenuItemCaption(nullptr, 0, "x");
  EXPECT_EQ(platform::GetMenuItemCaption(root, 9), "");
}

TEST_F(Menus, DestroyingAMenuDestroysItsSubmenus) {
  platform::DestroyMenu(root);
  EXPECT_EQ(platform::GetMenuItemCaption(root, 0), "");
  EXPECT_EQ(platform::GetMenuItemCaption(scores, 0), "");
  EXPECT_EQ(platform::AppendMenuItem(scores, "x", {}), -1);
  EXPECT_EQ(platform::AppendMenuItem(nullptr, "x", {}), -1);
  EXPECT_EQ(platform::GetMenuItemCaption(nullptr, 0), "");
  platform::AppendMenuSeparator(root);
  platform::AppendSubmenu(nullptr, "x", scores);
  platform::TrackPopupMenu(root);  // dead: returns at once
  platform::TrackPopupMenu(nullptr);
  platform::DestroyMenu(root);  // again
  platform::DestroyMenu(nullptr);
  EXPECT_TRUE(chosen.empty());
  // TearDown then hands null to DestroyMenu instead of the dead handle.
  root = nullptr;
}

TEST_F(Menus, TheChosenItemsHandlerHasRunWhenTrackReturns) {
  // The empty path chooses nothing, so four rounds leave three entries in chosen.
  const std::vector<std::vector<std::string>> paths = {
      {"終了"}, {"バージョン情報"}, {"ハイスコア", "score 3"}, {}};
  for (const auto& path : paths) {
    ChooseInNextMenu(root, path);
    platform::TrackPopupMenu(root);
    platform::DoEvents();
  }
  EXPECT_EQ(chosen, (std::vector<int>{11, 10, 3}));
}

TEST_F(Menus, AChosenItemMayDestroyItsMenu) {
  HMENU menu = platform::CreatePopupMenu();
  bool ran = false;
  // The handler runs before TrackPopupMenu returns, so the menu dies while the call that opened it
  // is still at work.
  platform::AppendMenuItem(menu, "終了", [&] {
    platform::DestroyMenu(menu);
    ran = true;
  });
  ChooseInNextMenu(menu, {"終了"});
  platform::TrackPopupMenu(menu);
  EXPECT_TRUE(ran);
  EXPECT_EQ(platform::GetMenuItemCaption(menu, 0), "");
}

}  // namespace
// Nothing else runs the game on the test's display (or session): the
// claim is had, and asking again from the same game keeps it rather than
// taking this very game for another one.
class Claim : public Contract {};

TEST_F(Claim, TheGameClaimsItsDesktopOnceAndKeepsIt) {
  EXPECT_TRUE(platform::ClaimDesktop());
  EXPECT_TRUE(platform::ClaimDesktop());
}

}  // namespace contract
