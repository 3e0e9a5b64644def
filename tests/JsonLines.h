// The lister's --json output read back by an independent JSON parser
// (nlohmann/json), for the tests that hold its objects to what they mean.
#pragma once

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <sstream>
#include <string>
#include <vector>

// Each line of the output as a JSON value; the parser refuses any byte that
// is no UTF-8 and anything that is no JSON (a failure, and a null in its
// place so that the lines after it keep their places).
inline std::vector<nlohmann::json> ParseLines(const std::string& out) {
  std::vector<nlohmann::json> objects;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    SCOPED_TRACE(line.substr(0, 200));
    try {
      objects.push_back(nlohmann::json::parse(line));
    } catch (const nlohmann::json::exception& e) {
      ADD_FAILURE() << e.what();
      objects.push_back(nlohmann::json());
    }
  }
  return objects;
}
