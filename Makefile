# The newcomer's entry point.  Each target sets up what it needs first.
#
#   make demo           build what the demo needs and run the toolkit's main job
#   make test           build everything and run every test through CTest
#   make test-sanitize  every unit test again under ASan and UBSan
#   make fuzz           every fuzz target for FUZZ_SECONDS (60) seconds
#   make bench          run the benchmarks and write bench/RESULTS.md
#   make windows        cross-build the extensions as Windows DLLs (32- and 64-bit)
#   make install PREFIX=/some/folder
#   make package        the Octave package build/velotoolkit-<version>.tar.gz
MAKEFLAGS += --no-print-directory
BUILD ?= build
PREFIX ?= /usr/local
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all deps configure build demo test test-sanitize bench windows install package clean

all: build

deps:
	@scripts/deps.sh build

# RelWithDebInfo at the optimisation of Release: -O3 runs the loop and the
# model step faster than the type's own -O2 and gives the same bits (the
# arithmetic is fixed by velo_exact's flags, not by the level); -g costs no
# speed.  make demo, make test and make install all build this way.
OPTIMISE_FLAGS ?= -O3 -g -DNDEBUG
CONFIGURE = cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=$(OPTIMISE_FLAGS)" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=$(OPTIMISE_FLAGS)" >/dev/null
configure: deps
	@$(CONFIGURE)

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# The closed-loop simulation: only the demo's packages are checked
# (scripts/deps.sh demo), only FUZGRID, the extensions and the toolkit's
# functions are built (target toolkit), then Octave runs
# examples/demo_wall_following.m headless from this folder, which writes
# demo/LUT1.MAT, demo/trajectory.csv and demo/trajectory.svg.
OCTAVE ?= octave-cli --norc --no-history --no-gui
demo:
	@scripts/deps.sh demo
	@$(CONFIGURE)
	@cmake --build $(BUILD) --target toolkit -j $(JOBS)
	@VELO_MEX_DIR="$(CURDIR)/$(BUILD)/mex" $(OCTAVE) --eval \
	  "addpath (getenv ('VELO_MEX_DIR')); source ('examples/demo_wall_following.m');"

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# Every unit test again, built with AddressSanitizer and UndefinedBehaviorSanitizer.
SANITIZE_BUILD ?= build-sanitize
test-sanitize:
	@scripts/deps.sh sanitize
	@cmake -S . -B $(SANITIZE_BUILD) -DCMAKE_BUILD_TYPE=Debug -DVELO_SANITIZE=ON >/dev/null
	@cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	@cd $(SANITIZE_BUILD) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:allocator_may_return_null=1 \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ctest --output-on-failure -j $(JOBS)

# Each libFuzzer target (tests/fuzz) for FUZZ_SECONDS, with the sanitizers, on
# a copy of its committed corpus in $(FUZZ_BUILD)/corpus/<name>, where the
# inputs it finds accumulate; the committed corpus stays small.  A finding
# stops the run, its input saved in $(FUZZ_BUILD)/findings/ and the end of
# the fuzzer's log (kept in $(FUZZ_BUILD)/<name>.log) shown.  A target with a
# dictionary tests/fuzz/<name>.dict (the MAT-file header's fields) is given it.
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
.PHONY: fuzz
fuzz:
	@scripts/deps.sh sanitize
	@CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELO_FUZZ=ON \
	  -DVELO_BUILD_TESTS=OFF >/dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS)
	@mkdir -p $(FUZZ_BUILD)/findings
	@passed=0; for target in $(FUZZ_BUILD)/bin/*_fuzz; do \
	  name=$$(basename $$target _fuzz); log=$(FUZZ_BUILD)/$$name.log; \
	  dict=; [ -f tests/fuzz/$$name.dict ] && dict=-dict=tests/fuzz/$$name.dict; \
	  mkdir -p $(FUZZ_BUILD)/corpus/$$name && cp tests/fuzz/corpus/$$name/* $(FUZZ_BUILD)/corpus/$$name/; \
	  echo "== $$name: $(FUZZ_SECONDS) s"; \
	  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	    $$target -max_total_time=$(FUZZ_SECONDS) -timeout=10 -print_final_stats=1 $$dict \
	    -artifact_prefix=$(FUZZ_BUILD)/findings/$$name- $(FUZZ_BUILD)/corpus/$$name >$$log 2>&1 \
	    || { tail -n 60 $$log; echo "== $$name: finding, input in $(FUZZ_BUILD)/findings/"; exit 1; }; \
	  grep -E '^stat::(number_of_executed_units|peak_rss_mb)' $$log; \
	  echo "corpus: $$(ls $(FUZZ_BUILD)/corpus/$$name | wc -l) inputs"; \
	  passed=$$((passed + 1)); \
	done; echo "fuzz: $$passed passed, 0 failed"

BENCH_BUILD ?= build-bench
bench:
	@scripts/deps.sh bench
	@cmake -S . -B $(BENCH_BUILD) -DCMAKE_BUILD_TYPE=Release -DVELO_BUILD_BENCH=ON -DVELO_BUILD_TESTS=OFF >/dev/null
	@cmake --build $(BENCH_BUILD) -j $(JOBS)
	@bench/run_all.sh $(BENCH_BUILD)

# The Windows pipeline is the windows.* tests of the plain build (driven by
# tests/windows/CMakeLists.txt): the DLLs are cross-built into
# $(BUILD)/windows/i686/mex/<name>.dll and
# $(BUILD)/windows/x86_64/mex/<name>.mexw64 and each one's export, imports and
# string table checked; when 64-bit wine is installed, calls of the 64-bit DLLs
# are compared bit for bit with the native build and the MAT-file unit tests
# run as a Windows program on the Windows file layer.
windows:
	@scripts/deps.sh windows
	@$(MAKE) build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS) -R '^windows\.' --no-tests=error

install: build
	@cmake --install $(BUILD) --prefix $(PREFIX)

# What `pkg install` takes: sources, help files, toolkit functions and a
# Makefile for mkoctfile, in Octave's package layout.
package: configure
	@cmake --build $(BUILD) --target octave_package
	@ls $(BUILD)/velotoolkit-*.tar.gz

clean:
	@rm -rf $(BUILD)
