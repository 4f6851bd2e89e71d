// Customer CSV files over HTTP: the export a spreadsheet opens safely, and the import
// with its preview pass.

#include <gtest/gtest.h>

#include "support/catalogue_store.h"

namespace kovrin::backend::testing_support {
namespace {

// The test's own reading of CSV (quotes, doubled quotes, line breaks in quotes), kept
// apart from the server's parser on purpose.
std::vector<std::vector<std::string>> readCsv(const std::string& text) {
  // Starts with one empty row, so that rows.back() is valid from the first character on.
  std::vector<std::vector<std::string>> rows(1);
  std::string cell;
  bool quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // This has to come before the plain quote test, or a doubled quote would close and reopen the
    // cell and be lost. For "a ""b""" the first quote opens, each pair adds one quote, and the
    // last one closes, giving a "b".
    if (quoted && c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
      cell += '"';
      ++i;
    } else if (c == '"') {
      quoted = !quoted;
    } else if (!quoted && c == ',') {
      rows.back().push_back(cell);
      cell.clear();
    } else if (!quoted && c == '\n') {
      // Drops the \r of a CRLF ending. Line breaks inside quotes do not reach this branch, so they
      // stay in the cell as they are.
      if (!cell.empty() && cell.back() == '\r') {
        cell.pop_back();
      }
      rows.back().push_back(cell);
      cell.clear();
      rows.emplace_back();
    } else {
      cell += c;
    }
  }
  // A line break opens the next row at once, so "a,b\n" leaves an empty row at the end, removed
  // here. Cells are stored at a comma or a line break, so the text has to end with a line break.
  if (rows.back().empty()) {
    rows.pop_back();
  }
  return rows;
}

class CustomerFilesTest : public CatalogueTest {
 protected:
  // Returns the raw HTTP result because the answer is CSV and not Json. The query includes its
  // leading "?" and is appended to the path; the posted body stays empty.
  httplib::Result exportCsv(const std::string& token, const std::string& query) {
    auto http = client();
    return http.Post(("/api/v1/buyers/export" + query).c_str(),
                     httplib::Headers{{"Authorization", "Bearer " + token}}, "",
                     "application/json");
  }
};

TEST_F(CustomerFilesTest, ExportQuotesCellsAndDefusesFormulas) {
  const std::string token = newStore("export");
  struct Case {
    std::string firstName;
    std::string expected;  // the cell as a spreadsheet reads it
  };
  // A cell that starts with =, +, - or @ must come back with an apostrophe in front, even a plain
  // phone number. The other rows check that quoting is undone without a trace. Later lines use
  // positions 4 ("Otieno, Jr") and 7 ("Wanjiru"), so new rows belong at the end.
  const std::vector<Case> cases = {
      {"=HYPERLINK(\"http://evil.example\",\"x\")", "'=HYPERLINK(\"http://evil.example\",\"x\")"},
      {"+254700000000", "'+254700000000"},
      {"-2+3", "'-2+3"},
      {"@SUM(A1)", "'@SUM(A1)"},
      {"Otieno, Jr", "Otieno, Jr"},
      {"Say \"hi\"", "Say \"hi\""},
      {"Line\nbreak", "Line\nbreak"},
      {"Wanjiru", "Wanjiru"},
  };
  std::vector<std::string> ids;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    // The address is built from the index, which gives each row a plain key to be found by, and
    // keeps ids[i] in step with cases[i].
    ids.push_back(created("/buyers",
                          {{"email", "person" + std::to_string(i) + "@example.com"},
                           {"first_name", cases[i].firstName},
                           {"customer_tags", {"a", "b"}}},
                          token)["customer"]["_id"]);
  }

  auto result = exportCsv(token, "?sort=created_at");
  ASSERT_TRUE(result);
  ASSERT_EQ(result->status, 200) << result->body;
  EXPECT_EQ(result->get_header_value("Content-Type").rfind("text/csv", 0), 0u);
  EXPECT_NE(result->get_header_value("Content-Disposition").find("customers-"), std::string::npos);
  const auto rows = readCsv(result->body);
  // Eight customers and the header make 9 rows. An unquoted "Line\nbreak" would add a tenth.
  ASSERT_EQ(rows.size(), cases.size() + 1);
  EXPECT_EQ(rows[0][0], "First Name");
  std::map<std::string, std::vector<std::string>> byEmail;
  for (std::size_t r = 1; r < rows.size(); ++r) {
    // Equal width catches a comma that escaped its quotes, and it has to hold before column 2, the
    // email, is used as the key.
    ASSERT_EQ(rows[r].size(), rows[0].size()) << "row " << r << " has a stray separator";
    byEmail[rows[r][2]] = rows[r];
  }
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const auto& row = byEmail["person" + std::to_string(i) + "@example.com"];
    // operator[] on the map adds an empty row for a missing address, so this stops the test before
    // row[0] reads past the end.
    ASSERT_FALSE(row.empty());
    EXPECT_EQ(row[0], cases[i].expected) << cases[i].firstName;
    EXPECT_EQ(row[4], "a|b");
  }

  // The list's filters travel as the query string.
  auto some = exportCsv(token, "?ids=" + ids[4] + "," + ids[7]);
  // Two ids and the header make 3 rows.
  EXPECT_EQ(readCsv(some->body).size(), 3u);
  auto searched = exportCsv(token, "?search=wanjiru");
  // The header and one match: the search in lower case finds "Wanjiru".
  ASSERT_EQ(readCsv(searched->body).size(), 2u);
  EXPECT_EQ(readCsv(searched->body)[1][0], "Wanjiru");
}

TEST_F(CustomerFilesTest, ImportPreviewsByLineNumberAndThenCreatesOrUpdates) {
  const std::string token = newStore("import");
  created("/buyers",
          {{"email", "kamau@example.com"}, {"first_name", "Kamau"}, {"phone", "+254 723 480 115"}},
          token);
  // Line numbers are those of the file, so a quoted note over two lines shifts the rest.
  const std::string csv =
      "Email,First_Name,last_name,tags,marketing_email,city,notes,unknown_column\r\n"  // line 1
      "wanjiru@example.com,Wanjiru,\"Kamau, Jr\",vip|wholesale,yes,Nairobi,,x\r\n"     // line 2
      "not-an-email,Bad,Row,,,,,\r\n"                                                  // line 3
      "KAMAU@example.com,,Njoroge,regular,no,,\"Pays on Fridays,\n"                    // line 4
      "says \"\"asante\"\"\",\r\n"                                                     // line 5
      "\r\n"                                                                           // line 6
      "achieng@example.com,Achieng,,,maybe,,,\r\n"                                     // line 7
      ",Nobody,,,,,,\r\n"                                                              // line 8
      "wanjiru@example.com,,,extra,,,,\r\n";                                           // line 9

  auto preview =
      postFile("/buyers/import/preflight", token, "file", "customers.csv", csv, "text/csv");
  ASSERT_TRUE(preview);
  ASSERT_EQ(preview->status, 200) << preview->body;
  const Json report = Json::parse(preview->body);
  EXPECT_EQ(report["total_rows"], 6);
  EXPECT_EQ(report["new"], 1);
  EXPECT_EQ(report["updated"], 2) << "an existing customer and a repeated row update";
  EXPECT_EQ(report["invalid"], 3);
  ASSERT_EQ(report["sample_errors"].size(), 3u);
  EXPECT_EQ(report["sample_errors"][0]["line"], 3);
  EXPECT_NE(report["sample_errors"][0]["message"].get<std::string>().find("not-an-email"),
            std::string::npos);
  EXPECT_EQ(report["sample_errors"][1]["line"], 7);
  EXPECT_NE(report["sample_errors"][1]["message"].get<std::string>().find("marketing_email"),
            std::string::npos);
  EXPECT_EQ(report["sample_errors"][2]["line"], 8);
  EXPECT_EQ(report["preview_rows"][0]["last_name"], "Kamau, Jr");
  EXPECT_EQ(call("GET", "/buyers", nullptr, token).body["total"], 1) << "a preview writes nothing";

  auto imported = postFile("/buyers/import", token, "file", "customers.csv", csv, "text/csv");
  ASSERT_EQ(imported->status, 200) << imported->body;
  const Json result = Json::parse(imported->body);
  // The import gets the same bytes as the preview, and its counts must agree with it; invalid rows
  // are skipped and do not stop the rest.
  EXPECT_EQ(result["created"], 1);
  EXPECT_EQ(result["updated"], 2);
  EXPECT_EQ(result["skipped"], 3);

  const Json wanjiru =
      call("GET", "/buyers?search=wanjiru@example.com", nullptr, token).body["customers"][0];
  EXPECT_EQ(wanjiru["last_name"], "Kamau, Jr");
  EXPECT_EQ(wanjiru["customer_tags"], Json({"vip", "wholesale", "extra"}));
  EXPECT_TRUE(wanjiru["marketing_consent"]["email"].get<bool>());
  EXPECT_EQ(wanjiru["addresses"][0]["city"], "Nairobi");
  const Json kamau =
      call("GET", "/buyers?search=kamau@example.com", nullptr, token).body["customers"][0];
  EXPECT_EQ(kamau["first_name"], "Kamau") << "an empty cell leaves the field alone";
  EXPECT_EQ(kamau["last_name"], "Njoroge");
  EXPECT_EQ(kamau["phone"], "+254 723 480 115");
  // The quoted cell keeps its line break, and the doubled quotes come out as single ones.
  EXPECT_EQ(kamau["notes"], "Pays on Fridays,\nsays \"asante\"");

  struct Refused {
    std::string content;
    std::string error;
  };
  const std::vector<Refused> refused = {
      {"name,phone\nWanjiru,0712\n", "no email column"},
      {"email\n\"never closed\n", "Line 2"},
      {"", "empty"},
  };
  for (const auto& test : refused) {
    auto answer =
        postFile("/buyers/import/preflight", token, "file", "x.csv", test.content, "text/csv");
    EXPECT_EQ(answer->status, 400) << test.content;
    EXPECT_NE(answer->body.find(test.error), std::string::npos) << answer->body;
  }
}

}  // namespace
}  // namespace kovrin::backend::testing_support
