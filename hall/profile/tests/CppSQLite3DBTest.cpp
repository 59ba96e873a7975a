#include "hall/profile/CppSQLite3DB.h"
#include "hall/profile/CppSQLite3Exception.h"

#include "ProfileTestEnv.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

namespace {

std::string FreshDb(const char* name) {
    const std::string path = HomeDir() + "/" + name;
    ::unlink(path.c_str());
    return path;
}

TEST(CppSQLite3DBTest, BoundTextNeverChangesTheStatement) {
    CppSQLite3DB db;
    db.open(FreshDb("bound.db"));
    db.execDML("create table ecs_region (region_id integer, region_name text, parent_id integer)");
    db.execDML("insert into ecs_region values (2, 'a', 1), (3, 'b', 1), (4, 'c', 2)");
    // An id smuggling a condition matches nothing instead of every row.
    CppSQLite3Statement query = db.compileStatement("select region_id from ecs_region where parent_id = ?");
    query.bind(1, std::string("1 or 1=1"));
    EXPECT_FALSE(query.step());
    query.reset();
    query.bind(1, 1);
    std::string ids;
    while (query.step()) ids += std::to_string(query.getIntField(0)) + ",";
    EXPECT_EQ(ids, "2,3,");
    // The table survives a name meant to drop it.
    CppSQLite3Statement insert = db.compileStatement("insert into ecs_region values (9, ?, 1)");
    insert.bind(1, std::string("x'); drop table ecs_region; --"));
    EXPECT_FALSE(insert.step());
    CppSQLite3Statement name = db.compileStatement("select region_name from ecs_region where region_id = 9");
    ASSERT_TRUE(name.step());
    EXPECT_EQ(name.getStringField(0), "x'); drop table ecs_region; --");
}

TEST(CppSQLite3DBTest, FailuresThrowWithSQLiteMessage) {
    CppSQLite3DB db;
    EXPECT_THROW(db.compileStatement("select 1"), CppSQLite3Exception);  // not open
    db.open(FreshDb("errors.db"));
    try {
        db.compileStatement("select region_id from no_such_table");
        FAIL() << "no exception";
    } catch (const CppSQLite3Exception& e) {
        EXPECT_NE(std::string(e.errorMessage()).find("no_such_table"), std::string::npos);
    }
    CppSQLite3Statement one = db.compileStatement("select 1, null");
    EXPECT_THROW(one.getIntField(0), CppSQLite3Exception);  // before the first step
    ASSERT_TRUE(one.step());
    EXPECT_TRUE(one.fieldIsNull(1));
    EXPECT_EQ(one.getIntField(1, -7), -7);
    EXPECT_EQ(one.getStringField(1), "");
    EXPECT_THROW(one.getIntField(2), CppSQLite3Exception);
    EXPECT_THROW(db.open("/nonexistent-folder/x/region.db"), CppSQLite3Exception);
    EXPECT_FALSE(db.isOpen());
}

TEST(CppSQLite3DBTest, BuiltRegionDatabaseHoldsTheDefaultRegions) {
    CppSQLite3DB db;
    db.open(BinDir() + "/region.db");
    CppSQLite3Statement query = db.compileStatement("select parent_id from ecs_region where region_id = ?");
    const int chain[][2] = {{24, 1}, {311, 24}, {2596, 311}};
    for (const auto& link : chain) {
        query.reset();
        query.bind(1, link[0]);
        ASSERT_TRUE(query.step()) << link[0];
        EXPECT_EQ(query.getIntField(0), link[1]);
    }
}

}  // namespace
