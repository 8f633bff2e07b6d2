#pragma once
// The fixture's leftovers with a second deletable group, org.example.Gone, whose second item the engine
// keeps: for the tests of deleting exactly the groups a confirmation named.

#include "tests/SorvikKit/EngineFixture.h"

namespace sorvik::test {

inline json::Json leftoversWithSecondGroup()
{
    auto line = engineLine("leftovers.json");
    auto second = line["results"]["groups"][0];
    second["bundle_id"] = "org.example.Gone";
    second["items"][0]["path"]["display"] = "/home/ann/.var/app/org.example.Gone";
    second["items"][1]["path"]["display"] = "/home/ann/.config/gone";
    second["items"][1]["offered"] = false;
    line["results"]["groups"].push_back(second);
    return line;
}

} // namespace sorvik::test
