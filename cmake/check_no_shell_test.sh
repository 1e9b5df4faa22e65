#!/usr/bin/env bash
# The check that no program hands a command line to a shell (check_no_shell.py)
# fails on sources that build one from a path, naming each call and its line,
# and passes on fixed commands and argument vectors.
set -u
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat >"$work/offending.cpp" <<'CPP'
void a(const std::string& path) { std::system(("rm -rf '" + path + "'").c_str()); }
void b(const std::string& path) { FILE* f = ::popen(("cat " + path).c_str(), "r"); }
void c(const char* line) { system(line); }
void d(const std::string& p) { Run({"/bin/sh", "-c", "ls " + p}); }
void e(const std::string& p) { const std::string listing = "ls " + p; Run({"sh", "-c", listing}); }
CPP
cat >"$work/clean.cpp" <<'CPP'
// std::system(("rm -rf " + path).c_str()) in a comment is no call
bool a() { return std::system("ffmpeg -version >/dev/null 2>&1") == 0; }
void b(const std::string& path) { tqc::RunProgram({"rm", "-rf", "--", path}); }
void c(const std::string& p) { Run({"/bin/sh", "-c", "ls -- \"$1\"", "sh", p}); }
void d() { throw std::system_error(1, std::generic_category(), "x"); }
void e() { const char* const fixed = "cat; echo done"; Run({"sh", "-c", fixed}); }
CPP
status=0
out=$("$here/check_no_shell.py" "$work" offending.cpp 2>&1)
code=$?
if [ $code -ne 1 ]; then echo "expected exit 1 on offending.cpp, got $code: $out"; status=1; fi
for line in "offending.cpp:1: system()" "offending.cpp:2: popen()" "offending.cpp:3: system()" \
            "offending.cpp:4: a shell script built from texts" "offending.cpp:5: a shell script built from texts"; do
  grep -qF "$line" <<<"$out" || { echo "not named: $line in: $out"; status=1; }
done
out=$("$here/check_no_shell.py" "$work" clean.cpp 2>&1)
code=$?
if [ $code -ne 0 ]; then echo "expected exit 0 on clean.cpp, got $code: $out"; status=1; fi
[ $status -eq 0 ] && echo "check of shell command lines: fails on offending.cpp, passes on clean.cpp"
exit $status
