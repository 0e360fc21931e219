// The POSIX shell's verbs and launch rules, with fake handlers (small scripts that record
// their argv) first on PATH, and the launches' effect on this process (zombies, descriptors).
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "Utf.h"
#include "posix/ShellRules.h"
#include "probe/ProbeLog.h"
#include <rkl/shell/Shell.h>
#include <rkl/platform/Platform.h>

using namespace rkl;

namespace {

namespace fs = std::filesystem;
using platform::FromUtf8;
using platform::ShellExecuteInfo;
using platform::ToUtf8;

constexpr std::uint32_t kLauncherMask = platform::kSeeMaskNoCloseProcess |
                                        platform::kSeeMaskNoAsync | platform::kSeeMaskDoEnvSubst;

// --- The verb and item rules, in a world of their own: nothing is started.

namespace rules = platform::posix;

// A file system and an environment of the test's own. Every path the lookups are asked about is
// read against /cwd, this process's working directory there (nameable or not).
struct World {
  struct Entry {
    rules::FileFacts Facts;
    int StatError = 0;  // stat()'s errno, when it fails
    int ExecuteError = 0;
    int ReadError = 0;
  };
  std::map<std::string, Entry> Files;
  std::map<std::string, std::string> Contents;  // what a read of a file gives (none: "")
  std::vector<std::pair<std::string, std::string>> Variables;
  bool CwdNameable = true;

  World& Document(const std::string& path) { return Add(path, {{false, true, false}}); }
  World& Folder(const std::string& path) { return Add(path, {{true, false, true}}); }
  World& Program(const std::string& path) { return Add(path, {{false, true, true}}); }
  World& Add(const std::string& path, Entry entry) {
    Files[Normal(path)] = entry;
    return *this;
  }
  World& Variable(const std::string& name, const std::string& value) {
    Variables.emplace_back(name, value);
    return *this;
  }

  // Absolute, without "." steps and doubled slashes.
  static std::string Normal(const std::string& path) {
    std::string p = !path.empty() && path[0] == '/' ? path : "/cwd/" + path;
    for (std::size_t at; (at = p.find("/./")) != std::string::npos;) p.erase(at, 2);
    for (std::size_t at; (at = p.find("//")) != std::string::npos;) p.erase(at, 1);
    if (p.size() > 2 && p.compare(p.size() - 2, 2, "/.") == 0) p.resize(p.size() - 2);
    return p;
  }

  const Entry* Find(const std::string& path) const {
    const auto it = Files.find(Normal(path));
    return it == Files.end() ? nullptr : &it->second;
  }

  // The lookups of this world; it must outlive them.
  rules::ShellLookups Lookups() const {
    rules::ShellLookups lookups;
    lookups.Stat = [this](const std::string& path) -> rules::Outcome<rules::FileFacts> {
      const Entry* entry = Find(path);
      if (entry == nullptr) return rules::Failure{0, ENOENT};
      if (entry->StatError != 0)
        return rules::Failure{0, static_cast<std::uint32_t>(entry->StatError)};
      return entry->Facts;
    };
    lookups.Access = [this](const std::string& path, int mode) {
      const Entry* entry = Find(path);
      if (entry == nullptr) return ENOENT;
      if (mode == X_OK) return entry->Facts.ExecuteBit ? entry->ExecuteError : EACCES;
      return entry->ReadError;
    };
    lookups.Variable = [this](const char* name) -> std::optional<std::string> {
      for (const auto& [key, value] : Variables) {
        if (key == name) return value;
      }
      return std::nullopt;
    };
    lookups.CurrentDirectory = [this]() -> std::optional<std::string> {
      if (!CwdNameable) return std::nullopt;
      return "/cwd";
    };
    lookups.RealPath = [this](const std::string& path) -> std::optional<std::string> {
      if (Find(path) == nullptr) return std::nullopt;
      return Normal(path);
    };
    lookups.ReadHead = [this](const std::string& path,
                              std::size_t count) -> std::optional<std::string> {
      const Entry* entry = Find(path);
      if (entry == nullptr || entry->StatError != 0 || entry->ReadError != 0) return std::nullopt;
      const auto content = Contents.find(Normal(path));
      return content == Contents.end() ? std::string() : content->second.substr(0, count);
    };
    return lookups;
  }
};

// Handlers live in /handlers, this process works in /cwd, and the environment holds `variables`.
World WorldWith(std::vector<std::pair<std::string, std::string>> variables) {
  World world;
  for (const char* known : {"xdg-open", "lp", "pkexec", "vim", "emacs"})
    world.Program(std::string("/handlers/") + known);
  world.Program("./my");
  world.Variables = std::move(variables);
  world.Variable("PATH", "/handlers");
  return world;
}

rules::Item MakeItem(rules::ItemKind kind, const std::string& name) {
  rules::Item item;
  item.Kind = kind;
  item.Path = item.ForChild = item.Argv0 = name;
  return item;
}

TEST(ShellRules, EveryHandlerGetsTheItemInAFormItCannotReadAsAnOption) {
  using rules::ItemKind;
  using rules::Watch;
  struct Case {
    const char* Verb;
    ItemKind Kind;
    std::string Name;
    std::vector<std::pair<std::string, std::string>> Variables;
    rules::Command Expected;
  };
  const Case cases[] = {
      {"open",
       ItemKind::File,
       "-notes.txt",
       {},
       {"/handlers/xdg-open", {"xdg-open", "./-notes.txt"}, Watch::HandOff}},
      {"",
       ItemKind::Folder,
       "+folder",
       {},
       {"/handlers/xdg-open", {"xdg-open", "./+folder"}, Watch::HandOff}},
      {"open",
       ItemKind::File,
       "/abs/-x",
       {},
       {"/handlers/xdg-open", {"xdg-open", "/abs/-x"}, Watch::HandOff}},
      {"open",
       ItemKind::Address,
       "mailto:a@b",
       {},
       {"/handlers/xdg-open", {"xdg-open", "mailto:a@b"}, Watch::HandOff}},
      // Started directly, a program gets its parameters; the opener would get the guarded name.
      {"open",
       ItemKind::Executable,
       "-tool",
       {},
       {"-tool", {"-tool", "a b"}, Watch::Started, "./-tool"}},
      {"edit",
       ItemKind::File,
       "+!touch x",
       {{"EDITOR", "vim"}},
       {"/handlers/vim", {"vim", "./+!touch x"}, Watch::Editor}},
      {"EDIT",
       ItemKind::File,
       "-f",
       {{"VISUAL", "emacs  -nw"}, {"EDITOR", "vim"}},
       {"/handlers/emacs", {"emacs", "-nw", "./-f"}, Watch::Editor}},
      {"edit",
       ItemKind::File,
       "+x",
       {},
       {"/handlers/xdg-open", {"xdg-open", "./+x"}, Watch::HandOff}},
      {"edit",
       ItemKind::File,
       "-x",
       {{"EDITOR", "./my editor"}},
       {"./my", {"./my", "editor", "./-x"}, Watch::Editor}},
      {"explore",
       ItemKind::File,
       "-dir/a.txt",
       {},
       {"/handlers/xdg-open", {"xdg-open", "./-dir"}, Watch::HandOff}},
      {"explore",
       ItemKind::File,
       "a.txt",
       {},
       {"/handlers/xdg-open", {"xdg-open", "."}, Watch::HandOff}},
      {"explore",
       ItemKind::File,
       "/a.txt",
       {},
       {"/handlers/xdg-open", {"xdg-open", "/"}, Watch::HandOff}},
      {"explore",
       ItemKind::Folder,
       "-dir",
       {},
       {"/handlers/xdg-open", {"xdg-open", "./-dir"}, Watch::HandOff}},
      {"print", ItemKind::File, "-P", {}, {"/handlers/lp", {"lp", "./-P"}, Watch::Printing}},
      {"runas",
       ItemKind::Executable,
       "-tool",
       {},
       {"/handlers/pkexec", {"pkexec", "/cwd/-tool", "a b"}, Watch::Elevation}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Verb) + " " + c.Name);
    const World world = WorldWith(c.Variables);
    const rules::Outcome<rules::Command> command = rules::CommandFor(
        FromUtf8(c.Verb), MakeItem(c.Kind, c.Name), u"\"a b\"", world.Lookups());
    ASSERT_TRUE(command) << command.Error().InstApp << " " << command.Error().Error;
    EXPECT_EQ(command->Program, c.Expected.Program);
    EXPECT_EQ(command->Argv, c.Expected.Argv);
    EXPECT_TRUE(*command == c.Expected);
  }
}

TEST(ShellRules, VerbsWithoutAHandler) {
  using rules::ItemKind;
  struct Case {
    const char* Verb;
    ItemKind Kind;
    std::vector<std::pair<std::string, std::string>> Variables;
    rules::Failure Expected;
  };
  const Case cases[] = {
      {"find", ItemKind::File, {}, {31, 0}},
      {"properties", ItemKind::Folder, {}, {31, 0}},
      {"runas",
       ItemKind::File,
       {},
       {31, 0}},  // pkexec never gets a document (or nothing: a root shell)
      {"print", ItemKind::Folder, {}, {31, 0}},
      {"edit", ItemKind::Address, {{"EDITOR", "vim"}}, {31, 0}},
      {"explore", ItemKind::Address, {}, {31, 0}},
      {"edit", ItemKind::File, {{"EDITOR", "no-such-editor"}}, {31, 0}},
      {"open", ItemKind::Executable, {}, {0, EINVAL}},  // parameters with no single reading
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Verb);
    const World world = WorldWith(c.Variables);
    const rules::Outcome<rules::Command> command = rules::CommandFor(
        FromUtf8(c.Verb), MakeItem(c.Kind, "x"), u"a\"b\"\" c d", world.Lookups());
    ASSERT_FALSE(command);
    EXPECT_TRUE(command.Error() == c.Expected)
        << command.Error().InstApp << " " << command.Error().Error;
  }
  // No permission is the item's own answer, found when it was looked at.
  rules::Item locked = MakeItem(ItemKind::Executable, "tool");
  locked.ExecuteError = EACCES;
  World world = WorldWith({});
  const rules::Outcome<rules::Command> refused = rules::CommandFor(u"open", locked, u"",
                                                                   world.Lookups());
  ASSERT_FALSE(refused);
  EXPECT_TRUE(refused.Error() == (rules::Failure{5, EACCES}));
  // An elevated program is named absolutely: where this process's directory has no name, no guess.
  world.CwdNameable = false;
  const rules::Outcome<rules::Command> nameless = rules::CommandFor(
      u"runas", MakeItem(ItemKind::Executable, "tool"), u"", world.Lookups());
  ASSERT_FALSE(nameless);
  EXPECT_TRUE(nameless.Error() == (rules::Failure{0, ENAMETOOLONG}));
}

TEST(ShellRules, WhatAHandlersEndMeans) {
  using rules::Watch;
  struct Case {
    Watch How;
    bool Exited;
    int Code;
    std::optional<rules::Failure> Expected;
  };
  const Case cases[] = {
      {Watch::HandOff, true, 0, std::nullopt},
      {Watch::HandOff, true, 2, rules::Failure{2, ENOENT}},
      {Watch::HandOff, true, 3, rules::Failure{31, 0}},
      {Watch::HandOff, false, 9, rules::Failure{31, 0}},  // killed
      {Watch::Printing, true, 0, std::nullopt},
      {Watch::Printing, true, 1, rules::Failure{0, EIO}},
      {Watch::Elevation, true, 126, rules::Failure{0, ECANCELED}},
      {Watch::Elevation, true, 127, rules::Failure{0, EACCES}},
      {Watch::Elevation, true, 0, rules::Failure{0, EACCES}},  // ended without starting anything
      {Watch::Started, true, 1, std::nullopt},
      {Watch::Editor, true, 1, std::nullopt},
  };
  for (const Case& c : cases) {
    const rules::Outcome<void> got = rules::HandlerFailure(c.How, c.Exited, c.Code);
    ASSERT_EQ(!got, c.Expected.has_value()) << static_cast<int>(c.How) << " " << c.Code;
    if (!got) {
      EXPECT_TRUE(got.Error() == *c.Expected) << got.Error().InstApp << " " << got.Error().Error;
    }
  }
  for (const char* name : {"-x", "+x", "--", "+", "-"})
    EXPECT_EQ(rules::GuardedName(name), std::string("./") + name);
  for (const char* name : {"x-", "./-x", "/-x", "", "a+b"})
    EXPECT_EQ(rules::GuardedName(name), name);
}

TEST(ShellRules, TheVerbTable) {
  for (const char16_t* verb : {u"", u"open", u"OPEN", u"runas", u"RunAs"}) {
    EXPECT_TRUE(rules::SearchesPath(verb)) << ToUtf8(verb);
  }
  for (const char16_t* verb :
       {u"edit", u"print", u"explore", u"find", u"properties", u"opens", u"x"}) {
    EXPECT_FALSE(rules::SearchesPath(verb)) << ToUtf8(verb);
  }
  // The help reads the same rows: each verb once, in lower case, with its line; those without
  // a handler are the refused ones.
  const std::span<const rules::VerbRule> table = rules::VerbRules();
  const std::span<const platform::ShellVerb> help = platform::ShellVerbs();
  ASSERT_EQ(help.size(), table.size());
  for (std::size_t i = 0; i < table.size(); ++i) {
    SCOPED_TRACE(ToUtf8(table[i].Verb));
    EXPECT_EQ(help[i].Verb, table[i].Verb);
    EXPECT_EQ(help[i].Help, table[i].Help);
    EXPECT_FALSE(help[i].Help.empty());
    EXPECT_EQ(help[i].CarriedOut, table[i].Handler != nullptr);
    EXPECT_EQ(rules::FindVerbRule(table[i].Verb), &table[i]);
    EXPECT_EQ(table[i].Verb.find_first_not_of(u"abcdefghijklmnopqrstuvwxyz"),
              std::u16string_view::npos);
  }
  EXPECT_EQ(rules::FindVerbRule(u""), rules::FindVerbRule(u"open"));
  EXPECT_EQ(rules::FindVerbRule(u"Properties"), rules::FindVerbRule(u"properties"));
  EXPECT_EQ(rules::FindVerbRule(u"opens"), nullptr);
  EXPECT_EQ(rules::FindVerbRule(u"\u017fopen"), nullptr);
}

// Why a program could not be started: posix_spawn's error, and for ENOENT what the file is.
TEST(ShellRules, WhyAProgramDidNotStart) {
  World world;
  world.Program("/p/script").Program("/p/elf").Program("/p/hash").Program("/p/empty");
  world.Add("/p/unreadable", {{false, true, true}, 0, 0, EACCES});
  world.Contents = {{"/p/script", "#!/missing/sh\n"},
                    {"/p/elf",
                     "\x7f"
                     "ELF"},
                    {"/p/hash", "#"},
                    {"/p/unreadable", "#!/bin/sh\n"}};
  struct Case {
    int Error;
    const char* Program;
    rules::Failure Expected;
  };
  const Case cases[] = {
      {ENOENT, "/p/script", {27, ENOENT}},  // the interpreter of its "#!" line is missing
      {ENOENT, "/p/elf", {32, ENOENT}},     // the loader of a compiled program is missing
      {ENOENT, "/p/hash", {32, ENOENT}},       {ENOENT, "/p/empty", {32, ENOENT}},
      {ENOENT, "/p/unreadable", {32, ENOENT}},  // there, but not to be read: counted as compiled
      {ENOENT, "/p/gone", {2, ENOENT}},         // the file itself is missing
      {EACCES, "/p/script", {5, EACCES}},      {ENOTDIR, "/p/elf/x", {2, ENOTDIR}},
      {ENOEXEC, "/p/elf", {0, ENOEXEC}},
  };
  const rules::ShellLookups lookups = world.Lookups();
  for (const Case& c : cases) {
    const rules::Failure got = rules::StartFailure(c.Error, c.Program, lookups);
    EXPECT_TRUE(got == c.Expected)
        << c.Program << " " << c.Error << ": " << got.InstApp << " " << got.Error;
  }
}

// What FindItem/ResolveItem make of FILE in a world without a disk: an item, or a failure.
struct Found {
  rules::ItemKind Kind = rules::ItemKind::File;
  std::string Path;
  std::string ForChild;
  std::string Argv0;
};

void ExpectItem(const rules::Outcome<rules::Item>& got, const std::optional<Found>& item,
                const rules::Failure& failure) {
  if (!item) {
    ASSERT_FALSE(got) << "found " << got->Path;
    EXPECT_TRUE(got.Error() == failure) << got.Error().InstApp << " " << got.Error().Error;
    return;
  }
  ASSERT_TRUE(got) << got.Error().InstApp << " " << got.Error().Error;
  EXPECT_EQ(static_cast<int>(got->Kind), static_cast<int>(item->Kind));
  EXPECT_EQ(got->Path, item->Path);
  EXPECT_EQ(got->ForChild, item->ForChild);
  EXPECT_EQ(got->Argv0, item->Argv0);
}

// The -d folder is /work, this process's own /cwd; PATH is /bin1, then the working directory.
World LookupWorld() {
  World world;
  world.Folder("/work").Folder("/cwd").Folder("/bin1").Variable("PATH", "/bin1:");
  // A document, a folder and a program in the -d folder that share their names with programs on
  // PATH.
  world.Document("/work/tool").Program("/bin1/tool");
  world.Folder("/work/dir").Program("/bin1/dir");
  world.Program("/work/both").Program("/bin1/both");
  world.Program("/work/mine");
  // In both folders: the -d folder's counts. Only in this process's own: named absolutely.
  world.Document("/work/twice").Document("/cwd/twice");
  world.Document("/cwd/here-only").Program("/cwd/run-here");
  world.Program("/cwd/on-path-here");  // found through PATH's empty entry
  world.Document("/work/-dash");
  world.Document("/work/mailto:me");  // a file whose name reads like an address
  world.Folder("/work/https:")
      .Folder("/work/https:/example.org")
      .Document("/work/https:/example.org/x");
  world.Add("/work/secret", {{false, true, false}, EACCES});
  world.Add("/work/locked", {{false, true, false}, 0, 0, EACCES});
  world.Add("/work/looping", {{false, true, false}, ELOOP});
  // %NAME% references.
  world.Document("/work/%LITERAL%").Variable("LITERAL", "missing");
  world.Variable("DOC", "twice")
      .Variable("WORK", "/work")
      .Variable("ADDRESS", "https://example.org/x");
  world.Variable("A=B", "tool").Variable("A", "B=tool");
  world.Variable("EXACT", std::string(rules::kPathLimit, 'x'))
      .Variable("OVER", std::string(rules::kPathLimit + 1, 'x'));
  world.Variable("SELF", "%DOC%");
  return world;
}

TEST(ShellRules, HowAnItemIsFound) {
  using K = rules::ItemKind;
  const rules::Failure notFound{2, ENOENT};
  const rules::Failure none{};
  struct Case {
    std::u16string File;
    std::string Directory;
    bool SearchPath;  // open and runas
    std::optional<Found> Item;
    rules::Failure Failure = {};
  };
  const Case cases[] = {
      // An address is never a local path, not even beside a planted "https:" folder, and its %
      // stays.
      {u"https://example.org/x", "/work", true,
       Found{K::Address, "https://example.org/x", "https://example.org/x", ""}},
      {u"https://a/%DOC%%41", "/work", true,
       Found{K::Address, "https://a/%DOC%%41", "https://a/%DOC%%41", ""}},
      // Nowhere on disk, "scheme:..." is an address; on disk it is the file.
      {u"news:comp.lang", "/work", true, Found{K::Address, "news:comp.lang", "news:comp.lang", ""}},
      {u"mailto:me", "/work", true, Found{K::File, "/work/mailto:me", "mailto:me", "mailto:me"}},
      // A bare name: the document (or folder) the user sees, then a program on PATH, then one in
      // the folder.
      {u"tool", "/work", true, Found{K::File, "/work/tool", "tool", "tool"}},
      {u"dir", "/work", true, Found{K::Folder, "/work/dir", "dir", "dir"}},
      {u"both", "/work", true, Found{K::Executable, "/bin1/both", "/bin1/both", "both"}},
      {u"both", "/work", false, Found{K::Executable, "/work/both", "both", "both"}},
      {u"mine", "/work", true, Found{K::Executable, "/work/mine", "mine", "mine"}},
      {u"on-path-here", "", true,
       Found{K::Executable, "/cwd/on-path-here", "/cwd/on-path-here", "on-path-here"}},
      {u"on-path-here", "", false,
       Found{K::Executable, "on-path-here", "on-path-here", "on-path-here"}},
      {u"nothing", "/work", true, std::nullopt, notFound},
      // -d first, then this process's folder (named absolutely for a child that runs in -d).
      {u"twice", "/work", true, Found{K::File, "/work/twice", "twice", "twice"}},
      {u"here-only", "/work", true,
       Found{K::File, "here-only", "/cwd/here-only", "/cwd/here-only"}},
      {u"here-only", "", true, Found{K::File, "here-only", "here-only", "here-only"}},
      {u"./run-here", "/work", true,
       Found{K::Executable, "./run-here", "/cwd/./run-here", "/cwd/./run-here"}},
      {u"-dash", "/work", true, Found{K::File, "/work/-dash", "./-dash", "./-dash"}},
      {u"/work/tool", "/elsewhere", true, Found{K::File, "/work/tool", "/work/tool", "/work/tool"}},
      // What the system refuses to look at is no permission; a loop or a missing one is not found.
      {u"secret", "/work", true, std::nullopt, {5, EACCES}},
      {u"/work/secret", "", true, std::nullopt, {5, EACCES}},
      {u"/work/looping", "", true, std::nullopt, notFound},
      {u"locked", "/work", true,
       Found{K::File, "/work/locked", "locked", "locked"}},  // refused when opened
      {u"", "/work", true, std::nullopt, notFound},
      // %NAME%: what exists under its own name is that item; else each reference is replaced once.
      {u"%LITERAL%", "/work", true, Found{K::File, "/work/%LITERAL%", "%LITERAL%", "%LITERAL%"}},
      {u"%DOC%", "/work", true, Found{K::File, "/work/twice", "twice", "twice"}},
      {u"%WORK%/tool", "", true, Found{K::File, "/work/tool", "/work/tool", "/work/tool"}},
      {u"%SELF%", "/work", true, std::nullopt, notFound},  // "%DOC%" is not read again
      {u"%UNKNOWN%", "/work", true, std::nullopt, notFound},
      {u"%A=B%", "/work", true, std::nullopt, notFound},  // no name holds "="
      {u"%ADDRESS%", "/work", true,
       Found{K::Address, "https://example.org/x", "https://example.org/x", ""}},
      // The path limit: a replaced text up to it is looked for; one beyond names nothing.
      {u"%EXACT%", "", true, std::nullopt, notFound},
      {u"%OVER%", "", true, std::nullopt, {0, ENAMETOOLONG}},
      {u"/%EXACT%", "", true, std::nullopt, {0, ENAMETOOLONG}},
  };
  const World world = LookupWorld();
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.File) + " in " + c.Directory + (c.SearchPath ? " with PATH" : ""));
    ExpectItem(rules::ResolveItem(c.File, c.Directory, true, c.SearchPath, world.Lookups()), c.Item,
               c.Failure);
  }

  // Without substitution a reference is part of the name.
  SCOPED_TRACE("without substitution");
  ExpectItem(rules::ResolveItem(u"%DOC%", "/work", false, true, world.Lookups()), std::nullopt,
             notFound);
  // A relative item outside -d needs this process's folder named; without it, no guess.
  World nameless = LookupWorld();
  nameless.CwdNameable = false;
  ExpectItem(rules::ResolveItem(u"here-only", "/work", true, true, nameless.Lookups()),
             std::nullopt, {0, ENAMETOOLONG});
  ExpectItem(rules::ResolveItem(u"here-only", "", true, true, nameless.Lookups()),
             Found{K::File, "here-only", "here-only", "here-only"}, none);
}

TEST(ShellRules, TheWorkingDirectory) {
  World world = LookupWorld();
  world.Folder("/work/%D%").Variable("D", "/work/dir").Variable("GONE", "/nowhere");
  world.Add("/work/closed", {{true, false, true}, 0, EACCES});
  world.Add("/work/hidden", {{true, false, true}, EACCES});
  world.Add("/work/odd", {{true, false, true}, EIO});
  struct Case {
    std::u16string Directory;
    std::optional<std::string> Folder;  // nothing: Failure
    rules::Failure Failure = {};
  };
  const Case cases[] = {
      {u"", ""},
      {u"/work", "/work"},
      {u"/work/%D%", "/work/%D%"},  // a folder of that very name
      {u"%D%", "/work/dir"},
      {u"%GONE%", std::nullopt, {3, ENOENT}},
      {u"/work/tool", std::nullopt, {3, ENOTDIR}},
      {u"/work/looping", std::nullopt, {3, ELOOP}},
      {u"/work/closed", std::nullopt, {5, EACCES}},
      {u"/work/hidden", std::nullopt, {5, EACCES}},
      {u"/work/odd", std::nullopt, {0, EIO}},
      {u"%OVER%", std::nullopt, {0, ENAMETOOLONG}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.Directory));
    const rules::Outcome<std::string> got = rules::WorkingDirectory(c.Directory, true,
                                                                    world.Lookups());
    ASSERT_EQ(static_cast<bool>(got), c.Folder.has_value())
        << got.Error().InstApp << " " << got.Error().Error;
    if (got) {
      EXPECT_EQ(*got, *c.Folder);
    } else {
      EXPECT_TRUE(got.Error() == c.Failure) << got.Error().InstApp << " " << got.Error().Error;
    }
  }
  const rules::Outcome<std::string> literal = rules::WorkingDirectory(u"%D%", false,
                                                                      world.Lookups());
  ASSERT_FALSE(literal);
  EXPECT_TRUE(literal.Error() == (rules::Failure{3, ENOENT}));
}

TEST(ShellRules, WhereAStartedProgramStands) {
  using rules::Watch;
  using P = rules::Placement;
  struct Case {
    Watch How;
    bool WillWait;
    bool HoldsTerminal;
    P Expected;
  };
  const Case cases[] = {
      {Watch::Started, false, true, P::Detached},
      {Watch::Started, true, false, P::Attached},
      {Watch::HandOff, false, false, P::Detached},
      {Watch::HandOff, true, true, P::Attached},
      {Watch::Printing, false, true, P::Detached},
      {Watch::Printing, true, false, P::Attached},
      // pkexec may ask on the terminal: never detached.
      {Watch::Elevation, false, true, P::AttachedWithoutStreams},
      {Watch::Elevation, true, true, P::Attached},
      // The editor is waited for anyway, in the terminal's foreground when this process holds it.
      {Watch::Editor, false, true, P::Foreground},
      {Watch::Editor, true, true, P::Foreground},
      {Watch::Editor, false, false, P::Attached},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(rules::PlacementFor(c.How, c.WillWait, c.HoldsTerminal), c.Expected)
        << static_cast<int>(c.How) << " wait " << c.WillWait << " terminal " << c.HoldsTerminal;
  }
}

TEST(ShellRules, WhetherPkexecHasBecomeTheProgram) {
  const std::optional<std::string> unread;
  struct Case {
    std::string Pkexec;
    std::vector<std::optional<std::string>> Names;  // what the child shows, look by look
    int BecameAt;                                   // -1: never
  };
  const Case cases[] = {
      {"/usr/bin/pkexec", {"tolvane", "pkexec", "pkexec", "true"}, 3},
      {"/usr/bin/pkexec", {"pkexec", "tolvane"}, 1},  // after pkexec, our own name is the program's
      {"/usr/bin/pkexec", {"tolvane", "tolvane", unread}, -1},  // not yet executing pkexec
      {"/usr/bin/pkexec", {"pkexec", unread, "pkexec"}, -1},    // dismissed or refused
      {"/usr/bin/pkexec", {unread, "tool"}, 1},
      {"/usr/bin/pkexec", {"tool"}, 0},
      {"/opt/a-long-pkexec-build", {"a-long-pkexec-b", "a-long-pkexec-build"}, 1},  // 15 bytes kept
  };
  for (const Case& c : cases) {
    rules::ElevationWatch watch("tolvane", c.Pkexec);
    int became = -1;
    for (std::size_t i = 0; i < c.Names.size() && became < 0; ++i) {
      if (watch.BecameProgram(c.Names[i])) became = static_cast<int>(i);
    }
    EXPECT_EQ(became, c.BecameAt) << c.Pkexec << " " << c.Names.size();
  }
  EXPECT_EQ(rules::CommandNameOf("/usr/bin/pkexec"), "pkexec");
  EXPECT_EQ(rules::CommandNameOf("pkexec"), "pkexec");
  EXPECT_EQ(rules::CommandNameOf("/x/0123456789abcdefg"), "0123456789abcde");
}

// --- Real launches of fake handlers.

// One handler call as its script saw it.
struct Call {
  std::string Handler;
  std::vector<std::string> Argv;  // after the program name
  std::string WorkingDirectory = {};
  std::string IgnoredSignals = {};  // SigIgn of /proc/self/status, hex
  std::string BlockedSignals = {};  // SigBlk
  std::string Pid = {};
  std::string Session = {};
  std::array<std::string, 3> Streams = {};  // what descriptors 0, 1 and 2 lead to
};

bool operator==(const Call& a, const Call& b) { return a.Handler == b.Handler && a.Argv == b.Argv; }

std::ostream& operator<<(std::ostream& out, const Call& c) {
  out << c.Handler << " [";
  for (const std::string& a : c.Argv) out << " <" << a << ">";
  return out << " ] in " << c.WorkingDirectory;
}

std::string EnvOrEmpty(const char* name) {
  const char* v = std::getenv(name);
  return v != nullptr ? v : "";
}

class ShellVerbTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    Root_ = fs::temp_directory_path() /
            ("tolvane-verbs-" + std::string(info->name()) + "-" + std::to_string(::getpid()));
    fs::remove_all(Root_);
    Bin_ = Root_ / "bin";
    Work_ = Root_ / "work";
    fs::create_directories(Bin_);
    fs::create_directories(Work_);
    Calls_ = Root_ / "calls.log";
    SavedPath_ = EnvOrEmpty("PATH");
    SavedVisual_ = std::getenv("VISUAL") != nullptr
                       ? std::optional<std::string>(EnvOrEmpty("VISUAL"))
                       : std::nullopt;
    SavedEditor_ = std::getenv("EDITOR") != nullptr
                       ? std::optional<std::string>(EnvOrEmpty("EDITOR"))
                       : std::nullopt;
    // Only the fakes can be found: a missing fake is a missing handler.
    setenv("PATH", Bin_.c_str(), 1);
    unsetenv("VISUAL");
    unsetenv("EDITOR");
    setenv("TOLVANE_FAKE_CALLS", Calls_.c_str(), 1);
  }

  void TearDown() override {
    setenv("PATH", SavedPath_.c_str(), 1);
    Restore("VISUAL", SavedVisual_);
    Restore("EDITOR", SavedEditor_);
    unsetenv("TOLVANE_FAKE_CALLS");
    std::error_code ignored;
    fs::permissions(Root_ / "locked", fs::perms::owner_all, ignored);
    fs::remove_all(Root_, ignored);
  }

  static void Restore(const char* name, const std::optional<std::string>& value) {
    if (value) {
      setenv(name, value->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }

  // A handler script in the fake bin folder that records its call (as `label`, else as its
  // name) and exits with `status` (after `sleepSeconds`, when given), or runs `tail` (shell
  // text) after recording.
  void FakeHandler(const std::string& name, int status = 0, const std::string& sleepSeconds = "",
                   const fs::path& folder = {}, const std::string& tail = "",
                   const std::string& label = "") {
    const fs::path path = (folder.empty() ? Bin_ : folder) / name;
    std::ofstream script(path);
    script
        << "#!/bin/sh\n"
        // The streams as the program got them, before the block below sends its own output on.
        << "r() { PATH=/usr/bin:/bin readlink \"/proc/$$/fd/$1\"; }; s0=$(r 0) s1=$(r 1) s2=$(r 2)\n"
        << "{ printf 'handler=%s\\n' '" << (label.empty() ? name : label) << "'\n"
        << "  for a in \"$@\"; do printf 'arg=%s\\n' \"$a\"; done\n"
        << "  printf 'cwd=%s\\n' \"$(pwd)\"\n"
        << "  while read -r key value; do case \"$key\" in SigIgn:|SigBlk:) printf '%s%s\\n' \"$key\" \"$value\";; esac;"
        << " done < /proc/$$/status\n"
        << "  read -r stat < /proc/$$/stat; set -- $stat; printf 'pid=%s\\nsid=%s\\n' \"$1\" \"$6\"\n"
        << "  printf 'fd0=%s\\nfd1=%s\\nfd2=%s\\n' \"$s0\" \"$s1\" \"$s2\"\n"
        << "  printf 'done\\n'; } >> \"$TOLVANE_FAKE_CALLS\"\n";
    if (!sleepSeconds.empty()) script << "/bin/sleep " << sleepSeconds << "\n";
    script << tail << "\n";
    script << "exit " << status << "\n";
    script.close();
    fs::permissions(path, fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
  }

  std::vector<Call> Calls() const {
    std::vector<Call> calls;
    std::ifstream in(Calls_);
    std::string line;
    while (std::getline(in, line)) {
      if (line.rfind("handler=", 0) == 0) {
        calls.push_back({line.substr(8), {}});
      } else if (calls.empty()) {
        continue;
      } else if (line.rfind("arg=", 0) == 0) {
        calls.back().Argv.push_back(line.substr(4));
      } else if (line.rfind("cwd=", 0) == 0) {
        calls.back().WorkingDirectory = line.substr(4);
      } else if (line.rfind("SigIgn:", 0) == 0) {
        calls.back().IgnoredSignals = line.substr(7);
      } else if (line.rfind("SigBlk:", 0) == 0) {
        calls.back().BlockedSignals = line.substr(7);
      } else if (line.rfind("pid=", 0) == 0) {
        calls.back().Pid = line.substr(4);
      } else if (line.rfind("sid=", 0) == 0) {
        calls.back().Session = line.substr(4);
      } else if (line.size() > 4 && line.rfind("fd", 0) == 0 && line[3] == '=' && line[2] >= '0' &&
                 line[2] <= '2') {
        calls.back().Streams[line[2] - '0'] = line.substr(4);
      }
    }
    return calls;
  }

  // Runs the request; with a started process, waits for it and closes it.
  static bool Launch(ShellExecuteInfo& info) {
    platform::Shell& shell = platform::SystemShell();
    const bool ok = shell.Execute(info);
    if (info.Process != nullptr) {
      shell.WaitForProcess(info.Process, platform::kInfinite);
      shell.CloseProcess(info.Process);
      info.Process = nullptr;
    }
    return ok;
  }

  static ShellExecuteInfo Request(const std::string& verb, const fs::path& file,
                                  const std::string& parameters = "") {
    ShellExecuteInfo info;
    info.Mask = kLauncherMask;
    info.Verb = FromUtf8(verb);
    info.File = FromUtf8(file.string());
    info.Parameters = FromUtf8(parameters);
    return info;
  }

  fs::path Touch(const std::string& name,
                 fs::perms perms = fs::perms::owner_read | fs::perms::owner_write) {
    const fs::path path = Work_ / name;
    std::ofstream(path) << "content\n";
    fs::permissions(path, perms);
    return path;
  }

  fs::path Root_, Bin_, Work_, Calls_;
  std::string SavedPath_;
  std::optional<std::string> SavedVisual_, SavedEditor_;
};

// A name that a shell, an URL or a careless quoting step would break.
const std::string kOddName = "a b \"q\" 100% #1 & caf\xc3\xa9 \xe6\x97\xa5.txt";

// A pkexec that grants at once: it becomes a program of another name, as the real one does.
constexpr const char* kGrantingPkexec = "exec /bin/true";

TEST_F(ShellVerbTest, EachVerbReachesItsHandlerWithTheItemIntact) {
  for (const char* handler : {"xdg-open", "lp", "fake-editor", "fake-visual"}) FakeHandler(handler);
  FakeHandler("pkexec", 0, "", {}, kGrantingPkexec);
  const fs::path odd = Touch(kOddName);
  const fs::path tool = Touch("tool", fs::perms::owner_all);
  const fs::path folder = Work_ / "sub folder";
  fs::create_directories(folder);

  struct Case {
    const char* Verb;
    fs::path File;
    const char* Visual;
    const char* Editor;
    std::string Parameters;
    Call Expected;
  };
  const Case cases[] = {
      {"open", odd, nullptr, nullptr, "", {"xdg-open", {odd.string()}}},
      {"OPEN", odd, nullptr, nullptr, "ignored for documents", {"xdg-open", {odd.string()}}},
      {"", folder, nullptr, nullptr, "", {"xdg-open", {folder.string()}}},
      {"open",
       "https://example.org/a?b=1&c=%20",
       nullptr,
       nullptr,
       "",
       {"xdg-open", {"https://example.org/a?b=1&c=%20"}}},
      {"edit",
       odd,
       nullptr,
       "fake-editor --wait  -n",
       "",
       {"fake-editor", {"--wait", "-n", odd.string()}}},
      {"Edit", odd, "fake-visual", "fake-editor", "", {"fake-visual", {odd.string()}}},
      {"edit", odd, nullptr, nullptr, "", {"xdg-open", {odd.string()}}},
      {"explore", odd, nullptr, nullptr, "", {"xdg-open", {Work_.string()}}},
      {"explore", folder, nullptr, nullptr, "", {"xdg-open", {folder.string()}}},
      {"print", odd, nullptr, nullptr, "", {"lp", {odd.string()}}},
      {"runas",
       tool,
       nullptr,
       nullptr,
       "one \"two words\"",
       {"pkexec", {tool.string(), "one", "two words"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Verb) + " " + c.File.string());
    fs::remove(Calls_);
    Restore("VISUAL", c.Visual ? std::optional<std::string>(c.Visual) : std::nullopt);
    Restore("EDITOR", c.Editor ? std::optional<std::string>(c.Editor) : std::nullopt);
    ShellExecuteInfo info = Request(c.Verb, c.File, c.Parameters);
    EXPECT_TRUE(Launch(info)) << "InstApp " << info.InstApp << ", error "
                              << platform::LastErrorCode();
    EXPECT_GT(info.InstApp, 32);
    const std::vector<Call> calls = Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], c.Expected);
  }
}

TEST_F(ShellVerbTest, RelativeNamesAreFoundInTheDirectoryAndGuardedAgainstOptionReading) {
  FakeHandler("xdg-open");
  FakeHandler("fake-editor");
  setenv("EDITOR", "fake-editor", 1);
  Touch("-dash.txt");
  Touch("+!touch x");
  ShellExecuteInfo info = Request("open", "-dash.txt");
  info.Directory = FromUtf8(Work_.string());
  ASSERT_TRUE(Launch(info));
  ShellExecuteInfo edit = Request("edit", "+!touch x");
  edit.Directory = FromUtf8(Work_.string());
  ASSERT_TRUE(Launch(edit));
  std::vector<Call> calls = Calls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].Argv, std::vector<std::string>{"./-dash.txt"});
  EXPECT_TRUE(fs::equivalent(calls[0].WorkingDirectory, Work_));
  EXPECT_EQ(calls[1], (Call{"fake-editor", {"./+!touch x"}}));
  EXPECT_FALSE(fs::exists(Work_ / "x"));
  fs::remove(Calls_);

  // A program found through a relative directory: the child enters the directory before it
  // starts the program, so the program must not be named relative to this process.
  FakeHandler("tool", 0, "", Work_);
  const fs::path saved = fs::current_path();
  fs::current_path(Root_);
  ShellExecuteInfo program = Request("open", "tool", "x");
  program.Directory = u"work";
  const bool started = Launch(program);
  fs::current_path(saved);
  EXPECT_TRUE(started) << program.InstApp;
  const std::vector<Call> after = Calls();
  ASSERT_EQ(after.size(), 1u);
  EXPECT_EQ(after[0], (Call{"tool", {"x"}}));
  EXPECT_TRUE(fs::equivalent(after[0].WorkingDirectory, Work_));
}

// Enters (or leaves) a chain of folders one step at a time: the whole path is longer than the
// system takes in one call.
void EnterDeepChain(const std::string& step, int depth, bool create) {
  for (int i = 0; i < depth; ++i) {
    if (create) {
      ASSERT_EQ(::mkdir(step.c_str(), 0700), 0) << std::strerror(errno);
    }
    ASSERT_EQ(::chdir(step.c_str()), 0) << std::strerror(errno);
  }
}

TEST_F(ShellVerbTest, AWorkingDirectoryDeeperThanThePathLimitServesRelativeStarts) {
  FakeHandler("xdg-open");
  const fs::path saved = fs::current_path();
  const std::string step(200, 'd');
  constexpr int kDepth = 25;  // 5,000 bytes: beyond PATH_MAX
  ASSERT_EQ(::chdir(Work_.c_str()), 0);
  EnterDeepChain(step, kDepth, true);
  std::ofstream("doc.txt") << "x";
  {
    std::ofstream tool("tool");
    tool << "#!/bin/sh\nprintf 'handler=tool\\narg=%s\\n' \"$1\" >> \"$TOLVANE_FAKE_CALLS\"\n";
  }
  ::chmod("tool", 0700);
  ShellExecuteInfo program = Request("open", "./tool", "one");
  program.WillWait = true;
  const bool started = Launch(program);
  const std::intptr_t programCode = program.InstApp;
  ShellExecuteInfo document = Request("open", "doc.txt");
  const bool opened = Launch(document);
  // Back out and clean up one step at a time as well.
  ::unlink("doc.txt");
  ::unlink("tool");
  for (int i = 0; i < kDepth; ++i) {
    ASSERT_EQ(::chdir(".."), 0);
    ::rmdir(step.c_str());
  }
  fs::current_path(saved);
  EXPECT_TRUE(started) << programCode << " " << platform::LastErrorCode();
  EXPECT_TRUE(opened);
  const std::vector<Call> calls = Calls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0], (Call{"tool", {"one"}}));
  EXPECT_EQ(calls[1], (Call{"xdg-open", {"doc.txt"}}));
}

TEST_F(ShellVerbTest, FileAndDirectoryAreUsedAsGivenAndExistingNamesAreNotExpanded) {
  FakeHandler("xdg-open");
  const fs::path odd = Touch(kOddName);
  Touch("plain.txt");
  Touch("\"quoted\".txt");
  Touch("other.txt");
  Touch("%TOLVANE_TEST_NAME%");
  fs::create_directories(Work_ / "\"dir\"");
  fs::create_directories(Work_ / "%TOLVANE_TEST_DIR%");
  setenv("TOLVANE_TEST_WORK", Work_.c_str(), 1);
  setenv("TOLVANE_TEST_LOOP", "%TOLVANE_TEST_WORK%", 1);
  setenv("TOLVANE_TEST_NAME", "other.txt", 1);
  setenv("TOLVANE_TEST_OTHER", "other.txt", 1);
  setenv("TOLVANE_TEST_DIR", (Root_ / "nowhere").c_str(), 1);
  setenv("TOLVANE_TEST_HUGE", std::string(5000, 'x').c_str(), 1);
  const std::string work = Work_.string();
  struct Case {
    std::string File;
    std::string Directory;
    std::intptr_t InstApp;  // 42: opened
    std::uint32_t Error;    // when not opened
    std::string OpenerGot;  // when opened
  };
  const Case cases[] = {
      // Quotes are part of the name: none is taken away.
      {"\"" + work + "/plain.txt\"", "", 2, ENOENT, ""},
      {"\"quoted\".txt", work, 42, 0, "\"quoted\".txt"},
      {"plain.txt", work + "/\"dir\"/..", 42, 0, "plain.txt"},
      // %NAME% is replaced once; an unknown name stays; an inserted value is not read again.
      {"%TOLVANE_TEST_WORK%/" + kOddName, "", 42, 0, odd.string()},
      {"%TOLVANE_TEST_LOOP%/x", "", 2, ENOENT, ""},
      {"%TOLVANE_TEST_OTHER%", work, 42, 0, "other.txt"},
      // What exists under its own name is that item.
      {"%TOLVANE_TEST_NAME%", work, 42, 0, "%TOLVANE_TEST_NAME%"},
      {"plain.txt", "%TOLVANE_TEST_DIR%", 3, ENOENT, ""},
      {"../plain.txt", work + "/%TOLVANE_TEST_DIR%", 42, 0, "../plain.txt"},
      // A replaced text longer than any path names nothing; the expansion stops there.
      {"%TOLVANE_TEST_HUGE%", "", 0, ENAMETOOLONG, ""},
      {"plain.txt", "%TOLVANE_TEST_HUGE%", 0, ENAMETOOLONG, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.File + " in " + c.Directory);
    fs::remove(Calls_);
    ShellExecuteInfo info = Request("open", "");
    info.File = FromUtf8(c.File);
    info.Directory = FromUtf8(c.Directory);
    EXPECT_EQ(Launch(info), c.InstApp > 32);
    EXPECT_EQ(info.InstApp, c.InstApp);
    const std::vector<Call> calls = Calls();
    if (c.InstApp > 32) {
      ASSERT_EQ(calls.size(), 1u);
      EXPECT_EQ(calls[0].Argv, std::vector<std::string>{c.OpenerGot});
    } else {
      EXPECT_EQ(platform::LastErrorCode(), c.Error);
      EXPECT_TRUE(calls.empty());
    }
  }
  for (const char* name : {"TOLVANE_TEST_WORK", "TOLVANE_TEST_LOOP", "TOLVANE_TEST_NAME",
                           "TOLVANE_TEST_OTHER", "TOLVANE_TEST_DIR", "TOLVANE_TEST_HUGE"}) {
    unsetenv(name);
  }
}

TEST_F(ShellVerbTest, AnAddressIsNeverALocalPath) {
  FakeHandler("xdg-open");
  // A folder "https:" holding example.org/docs, as a cloned repository or an archive may.
  const fs::path planted = Work_ / "https:" / "example.org";
  fs::create_directories(planted);
  FakeHandler("docs", 0, "", planted, ": > \"$TOLVANE_FAKE_CALLS.planted\"", "planted");
  setenv("TOLVANE_TEST_TOKEN", "secret", 1);
  const std::string address = "https://example.org/docs";
  // An address that a reference turns into is one as well.
  setenv("TOLVANE_TEST_ADDRESS", address.c_str(), 1);
  const std::string withToken = "https://x.example/?q=%TOLVANE_TEST_TOKEN%&r=%41";
  const fs::path saved = fs::current_path();
  fs::current_path(Work_);
  std::vector<std::vector<Call>> got;
  for (const std::string& directory : {std::string(), Work_.string()}) {
    for (const std::string& file : {address, withToken, std::string("%TOLVANE_TEST_ADDRESS%")}) {
      fs::remove(Calls_);
      ShellExecuteInfo info = Request("open", file);
      info.Directory = FromUtf8(directory);
      EXPECT_TRUE(Launch(info)) << file;
      got.push_back(Calls());
    }
  }
  // The home and source pages go to the opener whatever they look like.
  std::vector<std::intptr_t> opened;
  for (const std::string& page : {address, std::string("https:/example.org/docs")}) {
    fs::remove(Calls_);
    opened.push_back(platform::SystemShell().Open(FromUtf8(page)));
    got.push_back(Calls());
  }
  fs::current_path(saved);
  unsetenv("TOLVANE_TEST_TOKEN");
  unsetenv("TOLVANE_TEST_ADDRESS");
  ASSERT_EQ(got.size(), 8u);
  for (std::size_t i = 0; i < 6; ++i) {
    ASSERT_EQ(got[i].size(), 1u) << i;
    EXPECT_EQ(got[i][0], (Call{"xdg-open", {i % 3 == 1 ? withToken : address}})) << i;
  }
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_GT(opened[i], 32);
    ASSERT_EQ(got[6 + i].size(), 1u) << i;
    EXPECT_EQ(got[6 + i][0], (Call{"xdg-open", {i == 0 ? address : "https:/example.org/docs"}}))
        << i;
  }
  EXPECT_FALSE(fs::exists(Calls_.string() + ".planted"));
}

TEST_F(ShellVerbTest, ABareNameIsTheFileTheUserSees) {
  for (const char* handler : {"xdg-open", "lp", "fake-editor"}) FakeHandler(handler);
  FakeHandler("pkexec", 0, "", {}, kGrantingPkexec);
  // On PATH: sleep, both, folder-name, path-only. In the working folder: a document "sleep", a
  // folder "folder-name", and the programs "both" and "here".
  FakeHandler("sleep", 0, "", {}, "", "path-sleep");
  FakeHandler("both", 0, "", {}, "", "path-both");
  FakeHandler("folder-name", 0, "", {}, "", "path-folder-name");
  FakeHandler("path-only");
  FakeHandler("both", 0, "", Work_, "", "here-both");
  FakeHandler("here", 0, "", Work_, "", "here-only");
  Touch("sleep");
  fs::create_directories(Work_ / "folder-name");
  setenv("EDITOR", "fake-editor", 1);
  const std::string inWork = Work_.string() + "/";
  struct Case {
    const char* Verb;
    const char* Name;
    std::optional<Call> Expected;  // nothing: not found (2), nothing started
  };
  const Case cases[] = {
      {"open", "sleep", Call{"xdg-open", {"sleep"}}},
      {"edit", "sleep", Call{"fake-editor", {"sleep"}}},
      {"print", "sleep", Call{"lp", {"sleep"}}},
      {"explore", "sleep", Call{"xdg-open", {"."}}},
      {"open", "folder-name", Call{"xdg-open", {"folder-name"}}},
      {"open", "both", Call{"path-both", {}}},
      {"runas", "both", Call{"pkexec", {Bin_.string() + "/both"}}},
      {"edit", "both", Call{"fake-editor", {"both"}}},
      {"open", "here", Call{"here-only", {}}},
      {"runas", "here", Call{"pkexec", {inWork + "here"}}},
      {"open", "path-only", Call{"path-only", {}}},
      {"edit", "path-only", std::nullopt},
      {"print", "path-only", std::nullopt},
      {"explore", "path-only", std::nullopt},
  };
  const fs::path saved = fs::current_path();
  for (const bool throughDirectory : {true, false}) {
    fs::current_path(throughDirectory ? Root_ : Work_);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.Verb) + " " + c.Name +
                   (throughDirectory ? " with -d" : " in the current folder"));
      fs::remove(Calls_);
      ShellExecuteInfo info = Request(c.Verb, c.Name);
      if (throughDirectory) info.Directory = FromUtf8(Work_.string());
      EXPECT_EQ(Launch(info), c.Expected.has_value());
      const std::vector<Call> calls = Calls();
      if (c.Expected) {
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0], *c.Expected);
        EXPECT_TRUE(fs::equivalent(calls[0].WorkingDirectory, Work_));
      } else {
        EXPECT_EQ(info.InstApp, 2);
        EXPECT_TRUE(calls.empty());
      }
    }
  }
  fs::current_path(saved);
}

// Standard input, output and error of this process, put in place for a while.
class StreamsReplaced {
 public:
  StreamsReplaced(int input, int output) {
    for (int fd = 0; fd < 3; ++fd) Saved_[fd] = ::dup(fd);
    ::dup2(input, 0);
    ::dup2(output, 1);
    ::dup2(output, 2);
  }
  ~StreamsReplaced() {
    for (int fd = 0; fd < 3; ++fd) {
      ::dup2(Saved_[fd], fd);
      ::close(Saved_[fd]);
    }
  }
  StreamsReplaced(const StreamsReplaced&) = delete;
  StreamsReplaced& operator=(const StreamsReplaced&) = delete;

 private:
  int Saved_[3];
};

TEST_F(ShellVerbTest, AProgramNotWaitedForHoldsNoPipeOfTheCaller) {
  FakeHandler("xdg-open");
  FakeHandler("fake-tool");
  FakeHandler("pkexec", 0, "", {}, kGrantingPkexec);
  const fs::path doc = Touch("doc.txt");
  const fs::path tool = Touch("tool", fs::perms::owner_all);
  int input[2], output[2];
  ASSERT_EQ(::pipe(input), 0);
  ASSERT_EQ(::pipe(output), 0);
  const int terminal = ::posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(terminal, 0);
  ASSERT_EQ(::grantpt(terminal), 0);
  ASSERT_EQ(::unlockpt(terminal), 0);
  const std::string terminalName = ::ptsname(terminal);
  const int terminalSide = ::open(terminalName.c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(terminalSide, 0);
  struct Case {
    const char* Verb;
    fs::path File;
    bool Wait;
    bool Terminal;  // output and error a terminal, else a pipe
  };
  const Case cases[] = {
      {"open", "fake-tool", false, false}, {"open", doc, false, false},
      {"runas", tool, false, false},       {"open", "fake-tool", false, true},
      {"open", doc, false, true},          {"open", "fake-tool", true, false},
      {"open", doc, true, false},
  };
  std::vector<std::vector<Call>> got;
  for (const Case& c : cases) {
    fs::remove(Calls_);
    {
      const StreamsReplaced streams(input[0], c.Terminal ? terminalSide : output[1]);
      ShellExecuteInfo info = Request(c.Verb, c.File);
      info.WillWait = c.Wait;
      (void)Launch(info);
    }
    got.push_back(Calls());
  }
  for (const int fd : {input[0], input[1], output[0], output[1], terminal, terminalSide})
    ::close(fd);
  for (std::size_t i = 0; i < got.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(std::string(c.Verb) + " " + c.File.string() + (c.Wait ? ", waited for" : "") +
                 (c.Terminal ? ", on a terminal" : ""));
    ASSERT_EQ(got[i].size(), 1u);
    const std::array<std::string, 3>& streams = got[i][0].Streams;
    if (c.Wait) {
      EXPECT_EQ(streams[0].rfind("pipe:", 0), 0u) << streams[0];
      EXPECT_EQ(streams[1].rfind("pipe:", 0), 0u) << streams[1];
      EXPECT_EQ(streams[2], streams[1]);
    } else {
      EXPECT_EQ(streams[0], "/dev/null");
      const std::string expected = c.Terminal ? terminalName : "/dev/null";
      EXPECT_EQ(streams[1], expected);
      EXPECT_EQ(streams[2], expected);
    }
  }
}

TEST_F(ShellVerbTest, NoHandlerIs31) {
  const fs::path doc = Touch("doc.txt");
  const fs::path tool = Touch("tool", fs::perms::owner_all);
  struct Case {
    const char* Verb;
    fs::path File;
  };
  // The bin folder is empty: no opener, no lp, no pkexec.
  for (const Case& c :
       {Case{"open", doc}, Case{"print", doc}, Case{"runas", tool}, Case{"explore", doc}}) {
    ShellExecuteInfo info = Request(c.Verb, c.File);
    EXPECT_FALSE(Launch(info)) << c.Verb;
    EXPECT_EQ(info.InstApp, 31) << c.Verb;
    EXPECT_EQ(info.Process, nullptr);
  }
  // With every handler present, these verbs still have none; runas never elevates a document.
  for (const char* handler : {"xdg-open", "lp", "pkexec"}) FakeHandler(handler);
  for (const Case& c :
       {Case{"find", doc}, Case{"properties", doc}, Case{"frobnicate", doc}, Case{"runas", doc},
        Case{"print", Work_}, Case{"edit", "https://example.org"}}) {
    ShellExecuteInfo info = Request(c.Verb, c.File);
    EXPECT_FALSE(Launch(info)) << c.Verb;
    EXPECT_EQ(info.InstApp, 31) << c.Verb;
  }
  EXPECT_TRUE(Calls().empty());
}

TEST_F(ShellVerbTest, MissingItemAndMissingDirectory) {
  FakeHandler("xdg-open");
  ShellExecuteInfo missing = Request("open", Work_ / "nothing.txt");
  EXPECT_FALSE(Launch(missing));
  EXPECT_EQ(missing.InstApp, 2);
  ShellExecuteInfo bare = Request("open", "no-such-program-anywhere");
  EXPECT_FALSE(Launch(bare));
  EXPECT_EQ(bare.InstApp, 2);
  ShellExecuteInfo noDirectory = Request("open", Touch("doc.txt"));
  noDirectory.Directory = FromUtf8((Work_ / "gone").string());
  EXPECT_FALSE(Launch(noDirectory));
  EXPECT_EQ(noDirectory.InstApp, 3);
  EXPECT_TRUE(Calls().empty());
}

TEST_F(ShellVerbTest, NoPermissionIs5) {
  FakeHandler("xdg-open");
  const fs::path locked = Root_ / "locked";
  fs::create_directories(locked);
  std::ofstream(locked / "inside.txt") << "x";
  fs::permissions(locked, fs::perms::none);
  const fs::path probeExe = platform::ToUtf8(probe::ProbePath());
  // Executable for the group only: neither the owner nor others may run it.
  const fs::path noExec = Touch("group-program", fs::perms::owner_read | fs::perms::owner_write |
                                                     fs::perms::group_exec |
                                                     fs::perms::others_read);
  const fs::perms open = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                         fs::perms::others_read | fs::perms::others_exec;
  fs::permissions(Root_, open);
  fs::permissions(Work_, open);

  // 1: an item in a folder we may not enter; 2: a working directory we may not enter;
  // 3: an executable file we may not execute.
  auto check = [&]() -> int {
    ShellExecuteInfo inside = Request("open", locked / "inside.txt");
    if (Launch(inside) || inside.InstApp != 5) return 1;
    ShellExecuteInfo directory = Request("open", probeExe);
    directory.Directory = FromUtf8(locked.string());
    if (Launch(directory) || directory.InstApp != 5) return 2;
    ShellExecuteInfo program = Request("open", noExec);
    if (Launch(program) || program.InstApp != 5) return 3;
    return 0;
  };
  if (::geteuid() != 0) {
    EXPECT_EQ(check(), 0);
  } else {
    // Permissions do not bind root: check as the unprivileged user in a child process.
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(9);
      ::_exit(check());
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "check 1: item, 2: directory, 3: program";
  }
  EXPECT_TRUE(Calls().empty());
}

TEST_F(ShellVerbTest, HandlerFailuresAndTheGracePeriod) {
  const fs::path doc = Touch("doc.txt");
  // The opener's own "no such file" and "no program for it" codes.
  FakeHandler("xdg-open", 2);
  ShellExecuteInfo notFound = Request("open", doc);
  EXPECT_FALSE(Launch(notFound));
  EXPECT_EQ(notFound.InstApp, 2);
  FakeHandler("xdg-open", 3);
  ShellExecuteInfo noProgram = Request("open", doc);
  EXPECT_FALSE(Launch(noProgram));
  EXPECT_EQ(noProgram.InstApp, 31);
  // An opener that is still at work after the grace period counts as a launch.
  FakeHandler("xdg-open", 4, "1.6");
  ShellExecuteInfo slow = Request("open", doc);
  EXPECT_TRUE(Launch(slow));
  // A failed print job is an OS-style error, not success.
  FakeHandler("lp", 1);
  ShellExecuteInfo print = Request("print", doc);
  EXPECT_FALSE(Launch(print));
  EXPECT_EQ(print.InstApp, 0);
  EXPECT_EQ(platform::LastErrorCode(), static_cast<std::uint32_t>(EIO));
}

// SIGCHLD as the caller may have left it: ignored, the system would reap the handler itself and
// its status would be lost. Every case runs under both dispositions.
class ChildSignalDisposition {
 public:
  explicit ChildSignalDisposition(bool ignored) {
    struct sigaction action {};
    action.sa_handler = ignored ? SIG_IGN : SIG_DFL;
    ::sigaction(SIGCHLD, &action, &Saved_);
  }
  ~ChildSignalDisposition() { ::sigaction(SIGCHLD, &Saved_, nullptr); }

 private:
  struct sigaction Saved_ {};
};

TEST_F(ShellVerbTest, HandlerFailuresAreReadWhateverTheSigchldDisposition) {
  const fs::path doc = Touch("doc.txt");
  struct Case {
    const char* Handler;
    int Status;
    const char* Verb;
    std::intptr_t InstApp;
    int Error;
  };
  const Case cases[] = {
      {"xdg-open", 3, "open", 31, 0},
      {"xdg-open", 2, "open", 2, ENOENT},
      {"lp", 1, "print", 0, EIO},
  };
  for (const bool ignored : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.Handler) + (ignored ? ", SIGCHLD ignored" : ""));
      FakeHandler(c.Handler, c.Status);
      const ChildSignalDisposition disposition(ignored);
      ShellExecuteInfo info = Request(c.Verb, doc);
      EXPECT_FALSE(Launch(info));
      EXPECT_EQ(info.InstApp, c.InstApp);
      if (c.Error != 0) {
        EXPECT_EQ(platform::LastErrorCode(), static_cast<std::uint32_t>(c.Error));
      }
    }
  }
}

TEST_F(ShellVerbTest, ElevationIsDecidedByWhetherPkexecStartedTheProgram) {
  const fs::path tool = Touch("tool", fs::perms::owner_all);
  struct Case {
    const char* Name;
    const char* Pkexec;  // what the fake pkexec does after recording its call
    bool Started;
    int Error;  // when not started
    double AtLeastSeconds;
  };
  const Case cases[] = {
      {"dismissed", "exit 126", false, ECANCELED, 0},
      {"refused", "exit 127", false, EACCES, 0},
      // A program that ends at once, with pkexec's own codes: still started.
      {"program ends with 126", "exec /bin/sh -c 'exit 126'", true, 0, 0},
      {"program ends with 127", "exec /bin/sh -c 'exit 127'", true, 0, 0},
      // The decision waits for the authorisation, however long it is asked for.
      {"refused after a while", "/bin/sleep 1.2; exit 127", false, EACCES, 1.2},
      {"granted after a while", "/bin/sleep 1.2; exec /bin/true", true, 0, 1.2},
  };
  for (const bool ignored : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.Name) + (ignored ? ", SIGCHLD ignored" : ""));
      FakeHandler("pkexec", 0, "", {}, c.Pkexec);
      const ChildSignalDisposition disposition(ignored);
      ShellExecuteInfo info = Request("runas", tool);
      info.Mask = platform::kSeeMaskNoAsync;  // no handle: the call alone decides
      const auto start = std::chrono::steady_clock::now();
      EXPECT_EQ(platform::SystemShell().Execute(info), c.Started)
          << "InstApp " << info.InstApp << ", error " << platform::LastErrorCode();
      const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
      EXPECT_GE(took.count(), c.AtLeastSeconds);
      if (c.Started) {
        EXPECT_GT(info.InstApp, 32);
      } else {
        EXPECT_EQ(info.InstApp, 0);
        EXPECT_EQ(platform::LastErrorCode(), static_cast<std::uint32_t>(c.Error));
      }
    }
  }
}

TEST_F(ShellVerbTest, AProgramWhoseInterpreterIsMissingIsNotAMissingFile) {
  const fs::path script = Work_ / "script";
  std::ofstream(script) << "#!/nonexistent/interpreter\n";
  fs::permissions(script, fs::perms::owner_all);
  ShellExecuteInfo info = Request("open", script);
  EXPECT_FALSE(Launch(info));
  EXPECT_EQ(info.InstApp, 27);
  EXPECT_EQ(platform::LastErrorCode(), static_cast<std::uint32_t>(ENOENT));
}

TEST_F(ShellVerbTest, ProgramsStartDirectlyAndDocumentsWithTheExecutableBitGoToTheOpener) {
  FakeHandler("xdg-open");
  FakeHandler("fake-tool");
  // A bare name on PATH is started with its name as argv[0] and the split parameters.
  ShellExecuteInfo tool = Request("open", "fake-tool", "x \"y z\"");
  ASSERT_TRUE(Launch(tool));
  // A file that carries the executable bit but is no program is a document.
  const fs::path doc = Touch("notes.txt", fs::perms::owner_all);
  ShellExecuteInfo document = Request("open", doc);
  ASSERT_TRUE(Launch(document));
  const std::vector<Call> calls = Calls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0], (Call{"fake-tool", {"x", "y z"}}));
  EXPECT_EQ(calls[1], (Call{"xdg-open", {doc.string()}}));
}

TEST_F(ShellVerbTest, AmbiguousParametersStartNothing) {
  FakeHandler("fake-tool");
  // The Windows runtimes disagree on "" inside a quoted run: no guess is made.
  ShellExecuteInfo info = Request("open", "fake-tool", "a\"b\"\" c d");
  EXPECT_FALSE(Launch(info));
  EXPECT_EQ(info.InstApp, 0);
  EXPECT_EQ(platform::LastErrorCode(), static_cast<std::uint32_t>(EINVAL));
  EXPECT_TRUE(Calls().empty());
}

TEST_F(ShellVerbTest, ChildRunsInItsOwnSessionWithDefaultSigpipeAndSigchldAndAnEmptySignalMask) {
  FakeHandler("fake-tool");
  struct sigaction previous {};
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGPIPE, &ignore, &previous);
  const ChildSignalDisposition childSignal(true);
  sigset_t block, saved;
  sigemptyset(&block);
  sigaddset(&block, SIGUSR1);
  ::pthread_sigmask(SIG_BLOCK, &block, &saved);
  ShellExecuteInfo info = Request("open", "fake-tool");
  const bool ok = Launch(info);
  ::pthread_sigmask(SIG_SETMASK, &saved, nullptr);
  ::sigaction(SIGPIPE, &previous, nullptr);
  ASSERT_TRUE(ok);
  const std::vector<Call> calls = Calls();
  ASSERT_EQ(calls.size(), 1u);
  ASSERT_FALSE(calls[0].IgnoredSignals.empty());
  const unsigned long long ignored = std::stoull(calls[0].IgnoredSignals, nullptr, 16);
  EXPECT_EQ(ignored & (1ull << (SIGPIPE - 1)), 0u) << calls[0].IgnoredSignals;
  EXPECT_EQ(ignored & (1ull << (SIGCHLD - 1)), 0u) << calls[0].IgnoredSignals;
  EXPECT_EQ(std::stoull(calls[0].BlockedSignals, nullptr, 16), 0u) << calls[0].BlockedSignals;
  // A session of its own: closing this terminal does not end it.
  EXPECT_EQ(calls[0].Session, calls[0].Pid);
  EXPECT_NE(calls[0].Session, std::to_string(::getsid(0)));
}

TEST_F(ShellVerbTest, WaitedChildStaysInTheTerminalsSession) {
  // Ctrl-C in the terminal must reach a program the launcher waits for, not only the launcher.
  FakeHandler("fake-tool");
  ShellExecuteInfo info = Request("open", "fake-tool");
  info.WillWait = true;
  ASSERT_TRUE(Launch(info));
  const std::vector<Call> calls = Calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].Session, std::to_string(::getsid(0)));
}

std::size_t OpenDescriptorCount() {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd")) ++count;
  return count;
}

// Children of this process that have ended but were not reaped.
int ZombieChildren() {
  int zombies = 0;
  const std::string self = std::to_string(::getpid());
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    const std::size_t close = line.rfind(')');
    if (close == std::string::npos || close + 4 > line.size()) continue;
    std::istringstream rest(line.substr(close + 2));
    std::string state, ppid;
    rest >> state >> ppid;
    if (state == "Z" && ppid == self) ++zombies;
  }
  return zombies;
}

TEST_F(ShellVerbTest, NoZombieAndNoDescriptorLeftAfterManyLaunches) {
  platform::Shell& shell = platform::SystemShell();
  const fs::path probeExe = platform::ToUtf8(probe::ProbePath());
  const fs::path log = Root_ / "probe.log";
  setenv("TOLVANE_PROBE_LOG", log.c_str(), 1);
  const std::size_t descriptors = OpenDescriptorCount();
  constexpr int kLaunches = 20;
  for (int i = 0; i < kLaunches; ++i) {
    ShellExecuteInfo info = Request("open", probeExe);
    ASSERT_TRUE(shell.Execute(info));
    ASSERT_NE(info.Process, nullptr);
    if (i % 2 == 0) {
      EXPECT_EQ(shell.WaitForProcess(info.Process, 5000), 0u);  // reaped by the wait
    }
    EXPECT_TRUE(shell.CloseProcess(info.Process));  // else by the layer
  }
  EXPECT_EQ(OpenDescriptorCount(), descriptors);
  // Once every probe has ended, none may stay a zombie for long.
  auto ended = [&] {  // probes run side by side here: count their last lines
    int n = 0;
    std::ifstream in(log);
    for (std::string line; std::getline(in, line);) n += line == "end" ? 1 : 0;
    return n;
  };
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (ended() < kLaunches && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  unsetenv("TOLVANE_PROBE_LOG");
  EXPECT_EQ(ended(), kLaunches);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  while (ZombieChildren() > 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(ZombieChildren(), 0);
}

}  // namespace
