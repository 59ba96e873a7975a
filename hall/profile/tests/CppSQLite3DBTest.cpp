/*
 * Checks the SQLite wrapper against small scratch databases and then reads through the region.db
 * in the program folder. The scratch tests follow a statement through its life: it is compiled on
 * an open database, its parameters are bound, step moves to a row, and only then are fields read.
 * A statement that has been stepped is reset before it is bound again, as SQLite requires. The
 * region tests use the same calls to check counts, parent links and names.
 */
#include "hall/profile/CppSQLite3DB.h"

#include "common/CodePage.h"
#include "hall/profile/CppSQLite3Exception.h"

#include "ProfileTestEnv.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <string>

namespace {

// Removes the file an earlier run left, since create table would fail on a table that is already
// there. If there is no such file unlink fails, and that result does not matter.
std::string FreshDb(const char* name) {
    const std::string path = HomeDir() + "/" + name;
    ::unlink(path.c_str());
    return path;
}

TEST(CppSQLite3DBTest, BoundTextNeverChangesTheStatement) {
    CppSQLite3DB db;
    db.open(FreshDb("bound.db"));
    db.execDML("create table ecs_region (region_id integer, region_name text, parent_id integer)");
    // Two rows have parent 1 and one has parent 2, so a filter on 1 gives two rows while a
    // condition that is true for every row would give three.
    db.execDML("insert into ecs_region values (2, 'a', 1), (3, 'b', 1), (4, 'c', 2)");
    // An id smuggling a condition matches nothing instead of every row.
    CppSQLite3Statement query = db.compileStatement("select region_id from ecs_region where parent_id = ?");
    // The text is not a well-formed number, so SQLite cannot convert it for the comparison with
    // the integer column, and it equals none of the stored ids.
    query.bind(1, std::string("1 or 1=1"));
    EXPECT_FALSE(query.step());
    query.reset();
    query.bind(1, 1);
    // Without an order by the rows come in the order SQLite scans the table, here the order of
    // insertion.
    std::string ids;
    while (query.step()) ids += std::to_string(query.getIntField(0)) + ",";
    EXPECT_EQ(ids, "2,3,");
    // The table survives a name meant to drop it.
    CppSQLite3Statement insert = db.compileStatement("insert into ecs_region values (9, ?, 1)");
    insert.bind(1, std::string("x'); drop table ecs_region; --"));
    // An insert yields no row, so false is its normal end. The select below proves that the row
    // was stored.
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
        // SQLite resolves table names while compiling, so the exception comes before any step.
        db.compileStatement("select region_id from no_such_table");
        FAIL() << "no exception";
    } catch (const CppSQLite3Exception& e) {
        EXPECT_NE(std::string(e.errorMessage()).find("no_such_table"), std::string::npos);
    }
    // One row serves three cases: column 0 has a value, column 1 is null, and index 2 is the first
    // one out of range.
    CppSQLite3Statement one = db.compileStatement("select 1, null");
    EXPECT_THROW(one.getIntField(0), CppSQLite3Exception);  // before the first step
    ASSERT_TRUE(one.step());
    EXPECT_TRUE(one.fieldIsNull(1));
    // For a null field the caller's default comes back, and the text form gives an empty string,
    // so fieldIsNull is what tells null from empty text.
    EXPECT_EQ(one.getIntField(1, -7), -7);
    EXPECT_EQ(one.getStringField(1), "");
    EXPECT_THROW(one.getIntField(2), CppSQLite3Exception);
    // SQLite creates a missing file but not a missing folder. The object was open on errors.db
    // until here, and the failed open leaves it closed instead of falling back to that database.
    EXPECT_THROW(db.open("/nonexistent-folder/x/region.db"), CppSQLite3Exception);
    EXPECT_FALSE(db.isOpen());
}

TEST(CppSQLite3DBTest, BuiltRegionDatabaseHoldsEveryRegionOfChina) {
    CppSQLite3DB db;
    db.open(BinDir() + "/region.db");
    // The statement lives for one call only. -1 means that no row came, a value count(*) cannot
    // give.
    auto count = [&db](const char* sql) {
        CppSQLite3Statement query = db.compileStatement(sql);
        return query.step() ? query.getIntField(0) : -1;
    };
    // 31 provinces, municipalities and regions, and Hong Kong, Macao, Taiwan.
    EXPECT_EQ(count("select count(*) from ecs_region where parent_id = 1"), 34);
    // The join climbs one level, so this counts the grandchildren of region 1, the children of the
    // 34 regions above.
    EXPECT_GT(count("select count(*) from ecs_region r join ecs_region p on r.parent_id = p.region_id "
                    "where p.parent_id = 1"), 340);
    EXPECT_GT(count("select count(*) from ecs_region"), 3000);
    // Every region but the country lies in one that is there.
    EXPECT_EQ(count("select count(*) from ecs_region r left join ecs_region p on r.parent_id = p.region_id "
                    "where r.region_id <> 1 and p.region_id is null"), 0);
    // A known chain, named in UTF-8; a municipality's one city carries its name.
    CppSQLite3Statement query = db.compileStatement("select parent_id, region_name from ecs_region where region_id = ?");
    const struct {
        int id, parent;
        const char8_t* name;
    } chain[] = {{42, 1, u8"湖北省"}, {4201, 42, u8"武汉市"}, {420111, 4201, u8"洪山区"},
                 {1101, 11, u8"北京市"}, {81, 1, u8"香港特别行政区"}};
    for (const auto& link : chain) {
        query.reset();
        query.bind(1, link.id);
        ASSERT_TRUE(query.step()) << link.id;
        EXPECT_EQ(query.getIntField(0), link.parent);
        // The expected names are char8_t literals, and the cast lets their bytes be compared with
        // the UTF-8 text from the database.
        EXPECT_EQ(query.getStringField(1), std::string(reinterpret_cast<const char*>(link.name)));
    }
    // Every name reaches the hall's code page.
    CppSQLite3Statement names = db.compileStatement("select region_name from ecs_region");
    int converted = 0;
    while (names.step()) {
        char* ansi = Utf8ToAnsi(names.getStringField(0).c_str());
        EXPECT_NE(ansi, nullptr) << names.getStringField(0);
        converted += ansi != nullptr;
        // The buffer belongs to the caller and is released with free, which also accepts the null
        // of a failed conversion.
        std::free(ansi);
    }
    // The count proves that the loop reached every row; with no rows at all the checks inside it
    // would pass unseen.
    EXPECT_EQ(converted, count("select count(*) from ecs_region"));
}

}  // namespace
