#!/usr/bin/env bash
# Installs the build into WORK/prefix (outside the repository) and checks what a host gets:
# exactly the files of the package, headers that include nothing of this repository and
# compile alone (C89 to C++20), a library whose soname carries the major version, that
# exports the C interface and nothing else, each function under the version node KIVO_1.0,
# needs nothing from the build tree and holds no test or tour code, a CMake target that
# carries C++17, a pkg-config file that says how the library is found at run time, a
# kivo-host that runs from the prefix, the release files, and a protocol document of the
# version the module reports.
#   install_test.sh BUILD WORK LIBDIR VERSION PROTOCOL_VERSION
set -euo pipefail
BUILD="$1" WORK="$2" LIBDIR="$3" VERSION="$4" PROTOCOL="$5"
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
PREFIX="$WORK/prefix"
fail() { echo "FAIL: $*" >&2; exit 1; }

case "$WORK/" in "$ROOT"/*) fail "the scratch folder $WORK is inside the repository" ;; esac
rm -rf "$WORK"
mkdir -p "$WORK"
cmake --install "$BUILD" --prefix "$PREFIX" >"$WORK/install.log" || { cat "$WORK/install.log" >&2; fail "cmake --install"; }

# Exactly the package's files: nothing of the tests, the tour or the private headers.
major="${VERSION%%.*}"
expected="$(printf '%s\n' \
    include/kivo/kivo_channel.h include/kivo/kivo_module.h include/kivo/kivo_module.hpp \
    include/kivo/kivo_version.h bin/kivo-host \
    "$LIBDIR/libkivo_module.so" "$LIBDIR/libkivo_module.so.$major" "$LIBDIR/libkivo_module.so.$VERSION" \
    "$LIBDIR/cmake/KivoModule/KivoModuleConfig.cmake" \
    "$LIBDIR/cmake/KivoModule/KivoModuleConfigVersion.cmake" \
    "$LIBDIR/pkgconfig/kivo_module.pc" share/doc/kivo_module/PROTOCOL.md \
    share/doc/kivo_module/CHANGELOG.md share/doc/kivo_module/LICENSE \
    share/doc/kivo_module/THIRD_PARTY_NOTICES | sort)"
actual="$(cd "$PREFIX" && find . \( -type f -o -type l \) | sed 's|^\./||' | sort)"
[ "$actual" = "$expected" ] || fail "installed files differ from the package's:
$(diff <(echo "$expected") <(echo "$actual") || true)"

# Headers include only each other (as kivo/...) and standard headers, and compile alone.
includes="$(grep -h '^[[:space:]]*#[[:space:]]*include' "$PREFIX"/include/kivo/* | sort -u)"
bad="$(echo "$includes" | grep -vE '#include ("kivo/kivo_[a-z_]+\.hp?p?"|<[a-z_]+(\.h)?>)$' || true)"
[ -z "$bad" ] || fail "a public header includes something private: $bad"
for std in c89 c99 c11 c17; do
    for h in kivo_channel.h kivo_module.h kivo_version.h; do
        printf "#include <kivo/%s>\nint kivo_included;\n" "$h" | cc -x c -std=$std -pedantic -Wall -Wextra -Werror -fsyntax-only \
            -I"$PREFIX/include" - || fail "kivo/$h does not compile alone as $std"
    done
done
for std in c++98 c++11 c++14; do
    printf "#include <kivo/kivo_module.h>\nint kivo_included;\n" | c++ -x c++ -std=$std -pedantic -Wall -Wextra -Werror -fsyntax-only \
        -I"$PREFIX/include" - || fail "kivo/kivo_module.h does not compile alone as $std"
done
for std in c++17 c++20; do
    for h in kivo_channel.h kivo_module.h kivo_version.h kivo_module.hpp; do
        printf "#include <kivo/%s>\nint kivo_included;\n" "$h" | c++ -x c++ -std=$std -pedantic -Wall -Wextra -Werror -fsyntax-only \
            -I"$PREFIX/include" - || fail "kivo/$h does not compile alone as $std"
    done
done

LIB="$PREFIX/$LIBDIR/libkivo_module.so.$VERSION"
soname="$(readelf -d "$LIB" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')"
[ "$soname" = "libkivo_module.so.$major" ] || fail "soname is '$soname', not libkivo_module.so.$major"
# A search path may only be relative to the library (a host may bundle Qt beside it).
runpath="$(readelf -d "$LIB" | sed -n 's/.*(\(RPATH\|RUNPATH\)).*\[\(.*\)\]/\2/p')"
[ -z "$(echo "$runpath" | tr ':' '\n' | grep -v '^\$ORIGIN' | grep . || true)" ] \
    || fail "the installed library searches a fixed path: $runpath"
missing="$(ldd "$LIB" | grep 'not found' || true)"
[ -z "$missing" ] || fail "the library needs what is not installed: $missing"

# Exported: every function the C headers declare, and nothing else.
declared="$(grep -hE '^[A-Za-z_][A-Za-z_0-9 *]*[ *]kivo_[a-z_]+\(' \
        "$PREFIX/include/kivo/kivo_module.h" "$PREFIX/include/kivo/kivo_channel.h" \
    | grep -v '^typedef' | sed -E 's/.*[ *](kivo_[a-z_]+)\(.*/\1/' | sort -u)"
versioned="$(readelf --dyn-syms -W "$LIB" | awk 'NF >= 8 && $5 != "LOCAL" && $5 != "Bind" && $7 != "UND" && $8 !~ /^KIVO_[0-9.]+$/ {print $8}' | sort -u)"
exported="$(echo "$versioned" | sed 's/@.*//' | sort -u)"
[ -n "$declared" ] || fail "no function found in the headers"
[ "$exported" = "$declared" ] || fail "exported symbols differ from the C interface:
$(diff <(echo "$declared") <(echo "$exported") || true)"
# Symbol versions: each function under KIVO_1.0 (later releases add nodes, never move one),
# and a host linked against the library asks for that version.
unversioned="$(echo "$versioned" | grep -v '@@KIVO_1\.0$' || true)"
[ -z "$unversioned" ] || fail "exported without the version KIVO_1.0: $unversioned"
versions="$(readelf -V -W "$LIB")"
grep -q 'Name: KIVO_1.0' <<<"$versions" || fail "the library defines no version node KIVO_1.0"

# No test or tour code inside (the local symbols are still in the symbol table).
inside="$(nm -C "$LIB" | grep -E 'testing::|kivo::tour::|kivo::test::|httplib::' | head -5 || true)"
[ -z "$inside" ] || fail "test or tour code is linked into the library: $inside"

DOC="$PREFIX/share/doc/kivo_module"
grep -qx "# Kivo host channel protocol, version $PROTOCOL" "$DOC/PROTOCOL.md" \
    || fail "PROTOCOL.md does not say it is version $PROTOCOL"
grep -q '^## ABI' "$DOC/PROTOCOL.md" || fail "PROTOCOL.md states no ABI policy"

# A C++ host on an older standard still gets C++17 for kivo_module.hpp from Kivo::Module.
probe="$WORK/cxx-standard-probe"
mkdir -p "$probe"
cat >"$probe/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.16)
project(probe LANGUAGES CXX)
set(CMAKE_CXX_STANDARD 11)
find_package(KivoModule 1.0 REQUIRED)
add_library(probe OBJECT probe.cpp)
target_link_libraries(probe PRIVATE Kivo::Module)
CMAKE
printf '#include <kivo/kivo_module.hpp>\nint probe() { return kivo::kModuleVersion.size() > 0; }\n' >"$probe/probe.cpp"
(unset CMAKE_PREFIX_PATH; cmake -S "$probe" -B "$probe/build" -G Ninja -DCMAKE_PREFIX_PATH="$PREFIX" >"$probe/log" 2>&1 \
    && cmake --build "$probe/build" >>"$probe/log" 2>&1) \
    || { cat "$probe/log" >&2; fail "Kivo::Module does not bring C++17 to a host built as C++11"; }

# pkg-config: no search path in Libs, the one to use in "rpath".
PC="$PREFIX/$LIBDIR/pkgconfig/kivo_module.pc"
libs="$(PKG_CONFIG_PATH="$(dirname "$PC")" pkg-config --libs kivo_module)"
case "$libs" in *rpath*) fail "pkg-config --libs carries a search path: $libs" ;; esac
rpath="$(PKG_CONFIG_PATH="$(dirname "$PC")" pkg-config --variable=rpath kivo_module)"
[ "${rpath#-Wl,-rpath,}" != "$rpath" ] && [ "$(realpath "${rpath#-Wl,-rpath,}")" = "$(realpath "$PREFIX/$LIBDIR")" ] \
    || fail "pkg-config's rpath is '$rpath', not -Wl,-rpath,<the library's folder>"

# bin/kivo-host runs from the prefix, needs nothing of the build tree and carries no tour.
HOSTBIN="$PREFIX/bin/kivo-host"
hostversion="$("$HOSTBIN" --version)" || fail "bin/kivo-host --version failed"
[ "$hostversion" = "kivo-host $VERSION (protocol $PROTOCOL)" ] || fail "bin/kivo-host --version says '$hostversion'"
[ -z "$(ldd "$HOSTBIN" | grep 'not found' || true)" ] || fail "bin/kivo-host needs what is not installed"
hostpath="$(readelf -d "$HOSTBIN" | sed -n 's/.*(\(RPATH\|RUNPATH\)).*\[\(.*\)\]/\2/p')"
[ -z "$(echo "$hostpath" | tr ':' '\n' | grep -v '^\$ORIGIN' | grep . || true)" ] \
    || fail "bin/kivo-host searches a fixed path: $hostpath"
[ -z "$(nm -C "$HOSTBIN" | grep -E 'kivo::tour::|testing::' | head -1 || true)" ] || fail "bin/kivo-host carries tour or test code"

# Release files: a changelog with this release, the module's licence, and a notice for every
# library the module links and the font it carries.
grep -q "^## $VERSION" "$DOC/CHANGELOG.md" || fail "CHANGELOG.md has no section for $VERSION"
grep -q "Permission is hereby granted" "$DOC/LICENSE" || fail "LICENSE holds no licence text"
NOTICES="$DOC/THIRD_PARTY_NOTICES"
for needed in $(readelf -d "$LIB" "$HOSTBIN" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | sort -u); do
    case "$needed" in
        libQt6*) name="Qt 6" ;;
        libQCoro6*) name="QCoro" ;;
        libstdc++*|libgcc_s*) name="libstdc++" ;;
        libc.so*|libm.so*|ld-linux*) name="GNU C library" ;;
        libOpenGL*|libGLX*|libEGL*|libGL.so*) name="libglvnd" ;;
        libasan*|libubsan*) continue ;;  # the sanitizer build's runtime
        *) fail "THIRD_PARTY_NOTICES: no rule for the linked library $needed" ;;
    esac
    grep -qF "$name" "$NOTICES" || fail "THIRD_PARTY_NOTICES does not name $name ($needed)"
done
for asset in Montserrat "SIL Open Font License" FFmpeg SQLite nlohmann/json Boost; do
    grep -qF "$asset" "$NOTICES" || fail "THIRD_PARTY_NOTICES does not name $asset"
done
echo "installed into $PREFIX: $(echo "$exported" | wc -l) exported functions"
