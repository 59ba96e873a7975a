// Builds region.db from its text source: lines "region_id|parent_id|region_name", '#' comments.
// Writes a temporary file beside the target and renames it, so a failed build leaves no half file.

#include "hall/profile/CppSQLite3DB.h"
#include "hall/profile/CppSQLite3Exception.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: make_region_db <region.txt> <region.db>\n";
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::cerr << "cannot read " << argv[1] << "\n";
        return 1;
    }
    const std::string target = argv[2];
    const std::string temp = target + ".tmp";
    // A leftover from an interrupted run would make the create table statement fail, since the
    // table would already exist.
    std::remove(temp.c_str());
    try {
        CppSQLite3DB db;
        db.open(temp);
        db.execDML("create table ecs_region (region_id integer primary key, parent_id integer not null, "
                   "region_name text not null)");
        // One transaction covers the inserts; otherwise SQLite would commit each row on its own,
        // which is far slower.
        db.execDML("begin");
        CppSQLite3Statement insert = db.compileStatement("insert into ecs_region values (?, ?, ?)");
        std::string line;
        int lineNo = 0;
        while (std::getline(in, line)) {
            ++lineNo;
            if (line.empty() || line[0] == '#') continue;
            std::istringstream fields(line);
            std::string id, parent, name;
            // The third read has no delimiter and takes the rest of the line, so 5|1|A|B gives the
            // name A|B. A missing part or an empty name stops the build.
            if (!std::getline(fields, id, '|') || !std::getline(fields, parent, '|') || !std::getline(fields, name) ||
                name.empty()) {
                std::cerr << argv[1] << ":" << lineNo << ": expected region_id|parent_id|region_name\n";
                db.close();
                std::remove(temp.c_str());
                return 1;
            }
            // std::stoi throws on text without a leading number, and the handler below then
            // removes the temporary file.
            insert.bind(1, std::stoi(id));
            insert.bind(2, std::stoi(parent));
            insert.bind(3, name);
            insert.step();
            insert.reset();
        }
        insert.finalize();
        // The page asks for the children of one region at a time.
        db.execDML("create index ecs_region_parent on ecs_region (parent_id)");
        db.execDML("commit");
        db.close();
    } catch (const std::exception& e) {
        // Leaving the try block has already destroyed the statement and the connection, so the
        // temporary file is closed before it is removed.
        std::cerr << "region.db: " << e.what() << "\n";
        std::remove(temp.c_str());
        return 1;
    }
    // Reached only after the commit and the close, so the target name is given to a completely
    // filled database.
    if (std::rename(temp.c_str(), target.c_str()) != 0) {
        std::perror("rename");
        std::remove(temp.c_str());
        return 1;
    }
    return 0;
}
