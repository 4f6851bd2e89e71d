// A bounded fuzz run of the request body reader: many thousand texts made by mutating
// real bodies (bytes flipped, dropped, repeated; brackets and quotes spliced in; runs of
// nesting), each read with the request limit. Whatever the text, the reader answers a
// value or a refusal, never throws, crashes or overruns (run it under the sanitizers
// with `make check-sanitizers`), and never hands back a value nested past its limit.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "http/json_limits.h"

namespace kovrin::backend {
namespace {

const std::vector<std::string> kSeeds = {
    R"({"email":"amina@duka.co.ke","password":"Duka-2026!"})",
    R"({"mutations":[{"id":"0myegyuaz-bmqla4fkdgh9f3lw","table":"orders","op":"upsert","row":{"_id":"6b39","items":[{"title":"Unga 2kg","price":210,"quantity":2}],"total":420}}]})",
    R"({"title":"Sukuma \u00e9 \"wiki\"","price":30.5,"tags":["a","b"],"variants":[]})",
    R"([1,2,3,{"a":[{"b":[null,true,false,-1e10]}]}])",
    "\"plain text\"",
};

// The mutations a fuzzer would make, with fixed odds, from a seeded generator.
std::string mutate(std::string text, std::mt19937& random) {
  std::uniform_int_distribution<int> pick(0, 9);
  const int rounds = 1 + pick(random) % 4;
  for (int round = 0; round < rounds; ++round) {
    if (text.empty())
      text = "{";
    std::uniform_int_distribution<std::size_t> at(0, text.size() - 1);
    const std::size_t where = at(random);
    switch (pick(random)) {
      case 0:
        text[where] = static_cast<char>(random() & 0xFF);
        break;
      case 1:
        text.erase(where, 1 + random() % 8);
        break;
      case 2:
        text.insert(where, text.substr(where, 1 + random() % 16));
        break;
      case 3:
        text.insert(where, std::string(1 + random() % 200, "[{"[random() % 2]));
        break;
      case 4:
        text.insert(where, std::string(1 + random() % 200, "]}"[random() % 2]));
        break;
      case 5:
        text.insert(where, 1, '"');
        break;
      case 6:
        text.insert(where, "\\u");
        break;
      case 7:
        text.insert(where,
                    std::string("\xC3\x28\xED\xA0\x80\xF4\x90\x80\x80").substr(random() % 8));
        break;
      case 8:
        text.insert(where, R"({"k":)");
        break;
      default:
        text.append(std::string(1 + random() % 40, ']'));
        break;
    }
  }
  return text;
}

TEST(RequestBodyFuzz, EveryTextIsReadOrRefusedAndNothingDeeperThanTheLimitGetsThrough) {
  std::mt19937 random(20270102);
  int accepted = 0;
  int refused = 0;
  for (int run = 0; run < 40'000; ++run) {
    const std::string& seed = kSeeds[static_cast<std::size_t>(run) % kSeeds.size()];
    const std::string text = mutate(seed, random);
    JsonRefusal refusal;
    std::optional<nlohmann::json> value;
    ASSERT_NO_THROW(value = readJson(text, kMaxRequestDepth, &refusal)) << "run " << run;
    if (value) {
      ++accepted;
      ASSERT_LE(valueNestingDepth(*value, kMaxRequestDepth), kMaxRequestDepth) << "run " << run;
      ASSERT_NO_THROW((void)writeJson(*value)) << "run " << run;
    } else {
      ++refused;
      ASSERT_FALSE(refusal.message.empty()) << "run " << run;
    }
  }
  // The mutations must reach both sides, or the run proves little.
  EXPECT_GT(accepted, 1'000);
  EXPECT_GT(refused, 1'000);
}

}  // namespace
}  // namespace kovrin::backend
