#include "platform/base/resources.h"

#include <gtest/gtest.h>

#include <array>

namespace {

const std::uint8_t kToolbar[] = {1, 2, 3};

TEST(Resources, ModulesAreSearchedInTheCallersOrder) {
    auto resources = std::make_unique<base::ResourceModule>("zenorRes");
    resources->Add("ZFTOOLBAR", 128, kToolbar);
    auto language = std::make_unique<base::ResourceModule>("zenor1033");
    const std::uint8_t text[] = {'T', 'i', 't', 'l', 'e'};
    language->AddCopy("String", 57344, text);  // the module keeps its own copy
    language->AddCopy("zftoolbar", 128, text);
    base::RegisterResourceModule(std::move(resources));
    base::RegisterResourceModule(std::move(language));

    const auto* res = base::FindResourceModule("ZENORRES");
    const auto* lang = base::FindResourceModule("zenor1033");
    ASSERT_TRUE(res && lang);
    const std::array<const base::ResourceModule*, 3> order = {nullptr, res, lang};

    const auto toolbar = base::FindResource(order, "zfToolbar", 128);
    ASSERT_TRUE(toolbar);
    EXPECT_EQ(toolbar->module, res);
    EXPECT_EQ(toolbar->bytes.data(), kToolbar);

    const auto title = base::FindResource(order, "STRING", 57344);
    ASSERT_TRUE(title);
    EXPECT_EQ(title->module, lang);
    EXPECT_EQ(std::string(title->bytes.begin(), title->bytes.end()), "Title");

    EXPECT_FALSE(base::FindResource(order, "STRING", 57345));
    EXPECT_FALSE(base::FindResource(order, "BITMAP", 57344));
    EXPECT_FALSE(base::FindResourceModule("zenor1031"));
    const auto names = base::ResourceModuleNames();
    EXPECT_EQ(names, (std::vector<std::string>{"zenorRes", "zenor1033"}));
}

}  // namespace
