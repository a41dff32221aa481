#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QWidget>

#include "framework/platform_services.h"
#include "framework/test_app.h"
#include "framework/window_animation.h"
#include "platform/base/resources.h"
#include "platform/ui/window.h"

namespace framework {
namespace {

namespace fs = std::filesystem;

TEST(PlatformServices, ImagesAreSharedOrCopied) {
    ui::testing::App();
    QImage picture(4, 3, QImage::Format_ARGB32);
    picture.fill(Qt::green);
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(picture.save(&buffer, "PNG"));
    }
    const std::uint8_t junk[] = {1, 2, 3, 4};
    base::ResourceModule module("imagesRes.DLL");
    module.AddCopy(kImageResourceType, 500,
                   {reinterpret_cast<const std::uint8_t*>(png.data()), std::size_t(png.size())});
    module.AddCopy(kImageResourceType, 501, junk);
    module.AddCopy(kPageResourceType, 502,
                   {reinterpret_cast<const std::uint8_t*>(png.data()), std::size_t(png.size())});

    const QImage* shared = ZFLoadImageResourceShared(500, &module);
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared, ZFLoadImageResourceShared(500, &module));
    auto a = ZFLoadImageResource(500, &module);
    auto b = ZFLoadImageResource(500, &module);
    ASSERT_TRUE(a && b);
    EXPECT_NE(a.get(), b.get());
    EXPECT_NE(a->constBits(), shared->constBits());  // a copy of its own
    EXPECT_EQ(a->size(), QSize(4, 3));
    EXPECT_EQ(ZFLoadImageResourceShared(501, &module), nullptr);  // undecodable
    ASSERT_NE(ZFLoadImageResourceShared(502, &module), nullptr);  // from a page resource
    EXPECT_EQ(ZFLoadImageResourceShared(502, &module)->size(), QSize(4, 3));
    EXPECT_EQ(ZFLoadImageResourceShared(0, &module), nullptr);
    FreeImageResourceCache();
}

TEST(PlatformServices, ShortcutsAreSymbolicLinksToExistingFiles) {
    testing_support::TempFolder temp;
    const fs::path target = temp.path() / "real.ini";
    std::FILE* f = std::fopen(target.c_str(), "w");
    std::fclose(f);
    fs::create_symlink(target, temp.path() / "good.lnk");
    fs::create_symlink(temp.path() / "gone.ini", temp.path() / "dangling.lnk");
    EXPECT_EQ(ResolveShortcut(temp.path() / "good.lnk"), fs::canonical(target));
    EXPECT_FALSE(ResolveShortcut(temp.path() / "dangling.lnk"));
    EXPECT_FALSE(ResolveShortcut(target));  // not a shortcut
    EXPECT_FALSE(ResolveShortcut(temp.path() / "missing.lnk"));
}

TEST(PlatformServices, AnimationsSlideInAndBlendOut) {
    struct Case {
        SlideDirection direction;
        std::uint32_t show, hide;
    };
    const Case cases[] = {
        {SlideDirection::kLeftToRight, 0x60001, 0x90002},
        {SlideDirection::kTopToBottom, 0x60004, 0x90008},
        {SlideDirection::kRightToLeft, 0x60002, 0x90001},
        {SlideDirection::kBottomToTop, 0x60008, 0x90004},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WindowAnimationFlags(true, c.direction, false), c.show);
        EXPECT_EQ(WindowAnimationFlags(false, c.direction, false), c.hide);
    }
    EXPECT_EQ(WindowAnimationFlags(true, SlideDirection::kTopToBottom, true), 0x20010u);
    EXPECT_EQ(WindowAnimationFlags(false, SlideDirection::kTopToBottom, true), 0x90000u);

    // Without the desktop's menu animation the window shows and hides at once.
    ui::testing::App();
    QApplication::setEffectEnabled(Qt::UI_AnimateMenu, false);
    ui::Window window;
    ASSERT_TRUE(window.Create(nullptr, {0, 0, 100, 80}, 0, 0));
    AnimateShowWindow(window, true, SlideDirection::kLeftToRight, 200);
    EXPECT_TRUE(window.IsVisible());
    AnimateShowWindow(window, false, SlideDirection::kLeftToRight, 200);
    EXPECT_FALSE(window.IsVisible());
}

}  // namespace
}  // namespace framework
