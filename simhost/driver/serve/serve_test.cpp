// The browser session's gate (token, Host, cookie) and the file box's folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <string>

#include <unistd.h>

#include "file_box.h"
#include "gate.h"

using namespace serve;

// Draws twenty tokens from new_token() and checks each for length and alphabet, then the whole set
// for repeats. An empty token, which Server::bind() treats as a failure to get random numbers,
// fails the length check here.
TEST(Gate, TokensAreLongRandomAndUrlSafe)
{
    std::set<std::string> seen;
    for (int i = 0; i < 20; ++i) {
        std::string t = new_token();
        // One letter of a 64-letter alphabet carries 6 bits, so 22 letters are the least that
        // pass: 22 * 6 = 132, while 21 * 6 = 126 falls short of 128.
        EXPECT_GE(t.size() * 6, 128u) << t;
        // Server::url() puts the token into the address as it is, and the page sends it back in a
        // header. A letter outside this set might need escaping in the address, and the two forms
        // would then no longer be equal.
        EXPECT_EQ(t.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
                  std::string::npos)
            << t;
        seen.insert(t);
    }
    // A set drops duplicates, so a count below 20 means that two calls gave the same token.
    EXPECT_EQ(seen.size(), 20u);
}

TEST(Gate, HostHeader)
{
    struct Row {
        const char *host;
        bool allowed;
    } rows[] = {
        {"127.0.0.1:8123", true},      {"localhost:8123", true},       {"127.0.0.1", false},
        {"localhost", false},          {"127.0.0.1:81234", false},     {"127.0.0.1:812", false},
        {"evil.example:8123", false},  {"localhost.evil:8123", false}, {"LOCALHOST:8123", false},
        {"[::1]:8123", false},         {"", false},                    {" 127.0.0.1:8123", false},
    };
    for (const Row &r : rows)
        EXPECT_EQ(host_allowed(r.host, 8123), r.allowed) << "Host: " << r.host;
}

TEST(Gate, TokenMatchesOnlyItself)
{
    EXPECT_TRUE(token_matches("abc-_123", "abc-_123"));
    EXPECT_FALSE(token_matches("abc-_124", "abc-_123"));
    EXPECT_FALSE(token_matches("abc-_12", "abc-_123"));
    EXPECT_FALSE(token_matches("", "abc"));
    EXPECT_FALSE(token_matches("", "")); // no token made: nothing passes
}

TEST(Gate, CookieValue)
{
    struct Row {
        const char *header, *value;
    } rows[] = {
        {"simhost_token_80=abc", "abc"},
        {"a=1; simhost_token_80=abc; b=2", "abc"},
        {"simhost_token_8080=zzz; simhost_token_80=abc", "abc"},
        {"xsimhost_token_80=abc", ""},
        {"simhost_token_80", ""},
        {"", ""},
    };
    for (const Row &r : rows)
        EXPECT_EQ(cookie_value(r.header, "simhost_token_80"), r.value) << "Cookie: " << r.header;
}

class Folder : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/simhost-serve-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        base = pattern;
        root = base + "/files";
        ASSERT_EQ(system(("mkdir -p " + root + "/sub/deeper " + base + "/outside").c_str()), 0);
        std::ofstream(root + "/a.txt") << "a";
        std::ofstream(root + "/sub/b.txt") << "b";
        std::ofstream(base + "/outside/secret.txt") << "s";
        ASSERT_EQ(symlink((base + "/outside").c_str(), (root + "/out-link").c_str()), 0);
        ASSERT_EQ(symlink((root + "/sub").c_str(), (root + "/sub-link").c_str()), 0);
        std::string problem;
        ASSERT_TRUE(folder.open(root, problem)) << problem;
    }
    void TearDown() override { (void)system(("rm -rf " + base).c_str()); }

    std::string base, root;
    FileFolder folder;
};

TEST_F(Folder, ResolvesInsideAndRefusesOutside)
{
    struct Row {
        const char *typed;
        const char *inside; // from the root; null: refused
    } rows[] = {
        {"a.txt", "a.txt"},
        {"new.txt", "new.txt"},
        {"sub/b.txt", "sub/b.txt"},
        {"sub/deeper/../b.txt", "sub/b.txt"},
        {"sub/new/more.txt", "sub/new/more.txt"},
        {"sub-link/b.txt", "sub-link/b.txt"},
        {"./a.txt", "a.txt"},
        {"../outside/secret.txt", nullptr},
        {"..", nullptr},
        {"sub/../../outside", nullptr},
        {"/etc/passwd", nullptr},
        {"out-link/secret.txt", nullptr},
        {"out-link/new.txt", nullptr},
        {"", nullptr},
    };
    for (const Row &r : rows) {
        std::string absolute, problem;
        bool ok = folder.resolve(r.typed, absolute, problem);
        if (r.inside) {
            EXPECT_TRUE(ok) << "typed " << r.typed << ": " << problem;
            EXPECT_EQ(absolute, folder.root() + "/" + r.inside) << "typed " << r.typed;
        } else {
            EXPECT_FALSE(ok) << "typed " << r.typed << " gave " << absolute;
            EXPECT_FALSE(problem.empty()) << "typed " << r.typed;
        }
    }
    std::string absolute, problem;
    folder.resolve("/etc/passwd", absolute, problem);
    EXPECT_NE(problem.find("is outside"), std::string::npos) << problem;
}

TEST_F(Folder, ListsFoldersFirstAndNoLinkOut)
{
    std::vector<FileFolder::Entry> entries;
    std::string problem;
    ASSERT_TRUE(folder.list("", entries, problem)) << problem;
    std::string names;
    for (const auto &e : entries)
        names += (e.folder ? "[" + e.name + "]" : e.name) + " ";
    EXPECT_EQ(names, "[sub] [sub-link] a.txt ");
    ASSERT_TRUE(folder.list("sub", entries, problem)) << problem;
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_FALSE(folder.list("..", entries, problem));
    EXPECT_FALSE(folder.list("out-link", entries, problem));
}
