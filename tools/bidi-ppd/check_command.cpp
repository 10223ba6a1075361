// bidi-ppd check: PPDs compiled on worker threads, failures summed up.
#include "check_command.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <string_view>
#include <thread>

#include "check_progress.h"
#include "file_check.h"
#include "json_text.h"

// Turns paths into a sorted file list, checks the files on several threads and prints one summary.
// RunCheck drives it: CollectPpdFiles separates files from missing paths, CheckAll fills one
// FileCheck per file, and PrintText or PrintJson reports the results. Printing starts only after
// the workers have been joined, so it needs no locking. Missing paths are not among the checks but
// do count as failures, in the summary and in the exit status.
static bool IsPpdName(std::string name) {
  // The lambda takes unsigned char because tolower is undefined for negative values, which bytes
  // above 127 would be as plain char.
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
  return name.ends_with(".ppd") || name.ends_with(".ppd.gz");
}

std::vector<std::filesystem::path> CollectPpdFiles(const std::vector<std::string>& paths,
                                                   std::vector<std::string>& missing) {
  std::vector<std::filesystem::path> files;
  for (const std::string& path : paths) {
    std::error_code error;
    if (!std::filesystem::is_directory(path, error)) {
      if (std::filesystem::exists(path, error)) {
        // A file named directly is taken whatever its extension; the name filter applies only
        // inside folders.
        files.emplace_back(path);
      } else {
        missing.push_back(path);
      }
      continue;
    }
    std::filesystem::recursive_directory_iterator walk(path, error), end;
    // A folder that cannot be opened leaves walk equal to end, so it is recorded here and the loop
    // below does not run.
    if (error) missing.push_back(path);
    for (; walk != end; walk.increment(error)) {
      if (walk->is_regular_file(error) && IsPpdName(walk->path().filename().string())) files.push_back(walk->path());
    }
  }
  // Directory order is unspecified, so sorting keeps reports comparable between runs. Duplicates
  // stay: a file named both directly and through its folder is checked twice.
  std::sort(files.begin(), files.end());
  return files;
}

static std::vector<FileCheck> CheckAll(const std::vector<std::filesystem::path>& files, unsigned jobs) {
  // Sized in advance so that each worker writes only the element whose index it drew; the vector
  // never grows while threads use it, and results keep file order however the work falls.
  std::vector<FileCheck> checks(files.size());
  CheckProgress progress(files.size());
  std::atomic<std::size_t> next{0};
  const auto work = [&] {
    // The atomic increment hands out each index once, so a slow file holds up one worker and not
    // the rest. Each worker ends on its first index past the end.
    for (std::size_t at = next++; at < files.size(); at = next++) {
      checks[at] = CheckPpdFile(files[at]);
      progress.Done(checks[at].file);
    }
  };
  std::vector<std::jthread> workers;
  // Counting starts at 1 because the calling thread works too: 4 jobs and 10 files start 3
  // threads, 4 jobs and 2 files just one, and an empty list none.
  for (unsigned index = 1; index < std::min<std::size_t>(jobs, files.size()); ++index) workers.emplace_back(work);
  work();
  // Destroying the jthreads joins them, which must come before Finish and before checks is
  // returned.
  workers.clear();
  progress.Finish();
  return checks;
}

// Texts in this file are appended piece by piece: g++ 12 at -O3 warns
// falsely (-Wrestrict) on a literal plus a temporary string.
static std::string Place(const FileCheck& check) {
  std::string place = check.file;
  if (check.line != 0) {
    place += ':';
    place += std::to_string(check.line);
  }
  return place;
}

// Appends one item, made of \p pieces, to the comma-separated \p list.
static void AppendItem(std::string& list, std::initializer_list<std::string_view> pieces) {
  // An empty list marks the first item, so there is no leading comma to remove afterwards.
  if (!list.empty()) list += ',';
  for (std::string_view piece : pieces) list += piece;
}

static void PrintText(const std::vector<FileCheck>& checks, const std::vector<std::string>& missing,
                      std::size_t failed, double seconds) {
  std::string out;
  for (const std::string& path : missing) out += "  " + path + ": no such file or folder\n";
  for (const FileCheck& check : checks)
    if (!check.passed) {
      out += "  ";
      out += Place(check) + ": " + check.error + "\n";
    }
  std::string conflicts, unsatisfiable;
  std::size_t conflict_count = 0, unsatisfiable_count = 0;
  for (const FileCheck& check : checks) {
    for (const std::string& conflict : check.conflicts) conflicts += "  " + check.file + ": " + conflict + "\n";
    for (const std::string& key : check.unsatisfiable) unsatisfiable += "  " + check.file + ": " + key + "\n";
    conflict_count += check.conflicts.size();
    unsatisfiable_count += check.unsatisfiable.size();
  }
  // Missing paths are added to the failed count only: 10 files with 2 failures and 1 missing path
  // print 10 checked, 8 passed, 3 failed.
  std::printf("checked %zu files in %.1f s: %zu passed, %zu failed\n", checks.size(), seconds,
              checks.size() - failed, failed + missing.size());
  if (failed + missing.size() != 0) std::printf("failed:\n%s", out.c_str());
  std::printf("defaults in constraint conflict: %zu\n%s", conflict_count, conflicts.c_str());
  std::printf("keys no option can satisfy: %zu\n%s", unsatisfiable_count, unsatisfiable.c_str());
}

static std::string JsonList(const std::vector<std::string>& texts) {
  std::string items;
  for (const std::string& text : texts) AppendItem(items, {JsonQuote(text)});
  return "[" + items + "]";
}

static void PrintJson(const std::vector<FileCheck>& checks, const std::vector<std::string>& missing,
                      std::size_t failed, double seconds) {
  std::string failures, findings;
  for (const std::string& path : missing)
    AppendItem(failures, {"{\"file\":", JsonQuote(path), ",\"line\":0,\"error\":\"no such file or folder\"}"});
  for (const FileCheck& check : checks) {
    if (!check.passed) {
      // The pieces are views, some into temporary strings; those live until the end of this
      // statement, after AppendItem has copied them.
      AppendItem(failures, {"{\"file\":", JsonQuote(check.file), ",\"line\":", std::to_string(check.line),
                            ",\"error\":", JsonQuote(check.error), "}"});
    } else if (!check.conflicts.empty() || !check.unsatisfiable.empty()) {
      // Findings list only files that passed and have something to report.
      AppendItem(findings, {"{\"file\":", JsonQuote(check.file), ",\"conflicts\":", JsonList(check.conflicts),
                            ",\"unsatisfiable\":", JsonList(check.unsatisfiable), "}"});
    }
  }
  std::printf("{\"files\":%zu,\"passed\":%zu,\"failed\":[%s],\"findings\":[%s],\"seconds\":%.3f}\n",
              checks.size(), checks.size() - failed, failures.c_str(), findings.c_str(), seconds);
}

int RunCheck(const CheckOptions& options) {
  // A steady clock is unaffected by changes to the system time. The span covers collecting the
  // files as well as checking them.
  const auto start = std::chrono::steady_clock::now();
  std::vector<std::string> missing;
  const std::vector<std::filesystem::path> files = CollectPpdFiles(options.paths, missing);
  const std::vector<FileCheck> checks = CheckAll(files, std::max(1u, options.jobs));
  const std::size_t failed =
      static_cast<std::size_t>(std::count_if(checks.begin(), checks.end(), [](const FileCheck& c) { return !c.passed; }));
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (options.json) {
    PrintJson(checks, missing, failed, seconds);
  } else {
    PrintText(checks, missing, failed, seconds);
  }
  return failed + missing.size() == 0 ? 0 : 1;
}
