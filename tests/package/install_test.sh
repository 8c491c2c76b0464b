#!/usr/bin/env bash
# Installs the build into WORK/prefix (outside the repository) and checks what a host gets:
# exactly the files of the package, headers that include nothing of this repository and
# compile alone, a library whose soname carries the major version, that exports the C
# interface and nothing else, needs nothing from the build tree and holds no test or tour
# code, and a protocol document of the version the module reports.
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
    include/kivo/kivo_version.h \
    "$LIBDIR/libkivo_module.so" "$LIBDIR/libkivo_module.so.$major" "$LIBDIR/libkivo_module.so.$VERSION" \
    "$LIBDIR/cmake/KivoModule/KivoModuleConfig.cmake" \
    "$LIBDIR/cmake/KivoModule/KivoModuleConfigVersion.cmake" \
    "$LIBDIR/pkgconfig/kivo_module.pc" share/doc/kivo_module/PROTOCOL.md | sort)"
actual="$(cd "$PREFIX" && find . \( -type f -o -type l \) | sed 's|^\./||' | sort)"
[ "$actual" = "$expected" ] || fail "installed files differ from the package's:
$(diff <(echo "$expected") <(echo "$actual") || true)"

# Headers include only each other (as kivo/...) and standard headers, and compile alone.
includes="$(grep -h '^[[:space:]]*#[[:space:]]*include' "$PREFIX"/include/kivo/* | sort -u)"
bad="$(echo "$includes" | grep -vE '#include ("kivo/kivo_[a-z_]+\.hp?p?"|<[a-z_]+(\.h)?>)$' || true)"
[ -z "$bad" ] || fail "a public header includes something private: $bad"
for h in kivo_channel.h kivo_module.h kivo_version.h; do
    printf "#include <kivo/%s>\nint kivo_included;\n" "$h" | cc -x c -std=c99 -pedantic -Wall -Wextra -Werror -fsyntax-only \
        -I"$PREFIX/include" - || fail "kivo/$h does not compile alone as C"
done
for h in kivo_channel.h kivo_module.h kivo_version.h kivo_module.hpp; do
    printf "#include <kivo/%s>\nint kivo_included;\n" "$h" | c++ -x c++ -std=c++17 -pedantic -Wall -Wextra -Werror -fsyntax-only \
        -I"$PREFIX/include" - || fail "kivo/$h does not compile alone as C++17"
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
exported="$(readelf --dyn-syms -W "$LIB" | awk 'NF >= 8 && $5 != "LOCAL" && $5 != "Bind" && $7 != "UND" {print $8}' | sort -u)"
[ -n "$declared" ] || fail "no function found in the headers"
[ "$exported" = "$declared" ] || fail "exported symbols differ from the C interface:
$(diff <(echo "$declared") <(echo "$exported") || true)"

# No test or tour code inside (the local symbols are still in the symbol table).
inside="$(nm -C "$LIB" | grep -E 'testing::|kivo::tour::|kivo::test::|httplib::' | head -5 || true)"
[ -z "$inside" ] || fail "test or tour code is linked into the library: $inside"

grep -qx "# Kivo host channel protocol, version $PROTOCOL" "$PREFIX/share/doc/kivo_module/PROTOCOL.md" \
    || fail "PROTOCOL.md does not say it is version $PROTOCOL"
echo "installed into $PREFIX: $(echo "$exported" | wc -l) exported functions"
