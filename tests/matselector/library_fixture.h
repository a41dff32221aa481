#pragma once
// A writable material library for the tests that work over one: a library file in the test
// host's folder with its engine loaders registered, its material tree, a picture file maker,
// and the program's messages collected instead of shown (each answered OK).

#include <gtest/gtest.h>

#include <QString>
#include <cstdint>
#include <string>
#include <vector>

#include "database/hier_node_db.h"
#include "database/test_host.h"
#include "engine/zv_api.h"
#include "matselector/material_records.h"
#include "matselector/selector_entries.h"
#include "platform/base/result.h"
#include "platform/image/qimage_bridge.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_box.h"
#include "platform/ui/ui_test_app.h"

namespace matselector::testing {

inline constexpr std::uint32_t kLibraryId = 31;

class WritableLibrary : public ::testing::Test {
  protected:
    void SetUp() override {
        ui::testing::App();
        ASSERT_EQ(ZVStart(nullptr), base::kOk);
        manager->SetLanguage(0x0409);
        const auto path = host.folder() / "Library.mdb";
        const std::string name = "Library";
        ASSERT_TRUE(manager->CreateEmptyDatabase(path, kLibraryId, &name, nullptr));
        database::CZDBManager::DBDescription description;
        ASSERT_TRUE(manager->AddDatabaseFile(path, database::CZDBManager::kUserWriteDatabase, true,
                                             description));
        db =
            database::DBRef<database::CZDBDatabase>::Adopt(manager->GetDatabase(kLibraryId, false));
        ASSERT_TRUE(db);
        ASSERT_TRUE(manager->RegisterEngineLoaders(kLibraryId));
        ui::SetMessageBoxScript([this](const ui::MessageBoxRequest& request) {
            messages.push_back(request.text);
            return static_cast<int>(ui::kIdOk);
        });
    }
    void TearDown() override {
        ui::SetMessageBoxScript(nullptr);
        ui::Dialog::SetModalScript(nullptr);
        tree.reset();
        db.reset();
        ZMSReleaseSharedObjects();
        EXPECT_EQ(ZVStop(), base::kOk);
    }

    // The library's material tree, made at the first call.
    hierarchy::CHierNodeBase* Root() {
        if (!tree) {
            auto roots = hierarchy::CHierNodeConstrDB::Create(db.get(), kMaterialRecordKind,
                                                              "Materials", true, true);
            tree = hierarchy::CHierarchy::Create(roots.get());
        }
        return tree->GetRoot();
    }
    // A small picture file of one colour in the test's folder, by its full path.
    std::string TextureFile(const std::string& name, std::uint32_t argb = 0xFF996633u) {
        const auto path = host.folder() / name;
        EXPECT_TRUE(
            image::ToQImage(image::Bitmap(8, 8, argb)).save(QString::fromStdString(path.string())));
        return path.string();
    }

    database::testing::TestHost host;
    database::testing::ManagerRef manager{host};
    database::DBRef<database::CZDBDatabase> db;
    hierarchy::RefPtr<hierarchy::CHierarchy> tree;
    std::vector<std::string> messages;
};

}  // namespace matselector::testing
