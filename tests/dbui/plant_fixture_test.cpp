#include "dbui/plant_fixture.h"

#include <gtest/gtest.h>

#include "database/cache.h"
#include "database/manager.h"
#include "database/test_host.h"
#include "database/value_encoding.h"
#include "platform/sql/database.h"

namespace dbui::testing {
namespace {

TEST(PlantFixture, TheLibraryNamesItsEncyclopaediaAndTheBeechRefersToItsRow) {
    database::testing::TestHost host;
    database::testing::ManagerRef manager(host);
    const PlantLibrary plants(host, manager.manager);

    std::string folder;
    sql::Database* encyclopaedia = manager->GetEncyclopaedia(PlantLibrary::kLibraryId, folder);
    ASSERT_NE(encyclopaedia, nullptr);
    const auto columns = encyclopaedia->ColumnsOf("Tabelle1");
    ASSERT_EQ(columns.size(), kPlantColumns.size());
    EXPECT_EQ(columns[kColumnPictureOf], "rep 2DBild");
    EXPECT_EQ(encyclopaedia->QueryLong("SELECT COUNT(*) FROM Tabelle1"), kFixturePlantCount);
    EXPECT_EQ(encyclopaedia->QueryLong("SELECT COUNT(*) FROM Images"), 1);
    EXPECT_EQ(encyclopaedia->QueryLong("SELECT COUNT(*) FROM Audio"), 1);

    auto cache = database::DBRef<database::CZDBCache>::Adopt(manager->GetCache());
    ASSERT_TRUE(cache);
    EXPECT_EQ(cache->GetEncycRef(plants.beechObject()), kPlantBeech);
    database::DBObjID parsed;
    ASSERT_TRUE(database::IsObjectReference(plants.BeechReference(), parsed));
    EXPECT_EQ(parsed.ID, plants.beechObject().ID);
}

}  // namespace
}  // namespace dbui::testing
