SHELL := /bin/bash
# The two commands of the README:
#   make run FILE=<name>   build the editor and edit <name>
#   make test              build the sanitized test configuration and run every test
FILE ?=
JOBS ?= $(shell nproc)
# Where `make build`, `run` and `install` build the two programs.
BUILD_DIR ?= build
# How long the fuzz target runs: briefly in `make test`, as long as asked
# in `make fuzz FUZZ_SECONDS=...`.
FUZZ_SMOKE_SECONDS ?= 60
FUZZ_SECONDS ?= 600
# The text layer's own fuzz target, briefly in `make test` as well.
TEXT_FUZZ_SMOKE_SECONDS ?= 30

.PHONY: all run test deps build build-test build-fuzz fuzz fuzz-smoke build-text-fuzz text-fuzz text-fuzz-smoke bench \
  clean format format-check

all: build

deps:
	@scripts/install-deps.sh

# The build users run, install and measure: optimised for speed (Release,
# -O3, with debug information), the same one `make bench` measures.
CONFIGURE_BUILD = cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null

build: deps
	@$(CONFIGURE_BUILD)
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target norvile norvile-install

run: build
	$(BUILD_DIR)/norvile $(FILE)

build-test: deps
	@cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DNORVILE_SANITIZE=ON >/dev/null
	@cmake --build build-test -j $(JOBS)

build-fuzz: deps
	@CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug -DNORVILE_FUZZ=ON >/dev/null
	@cmake --build build-fuzz -j $(JOBS) --target editor_fuzz

# The fuzz target on the seed corpus; new inputs go to a scratch folder so
# that the kept corpus only changes on purpose.
fuzz-smoke: build-fuzz
	@d=$$(mktemp -d); build-fuzz/editor_fuzz -max_total_time=$(FUZZ_SMOKE_SECONDS) -artifact_prefix=build-fuzz/ \
	  $$d tests/fuzz/corpus >build-fuzz/fuzz.log 2>&1; s=$$?; rm -rf $$d; \
	  if [ $$s = 0 ]; then echo "fuzz: $$(grep -c . build-fuzz/fuzz.log) log lines, no fault in $(FUZZ_SMOKE_SECONDS) s"; \
	  else tail -n 60 build-fuzz/fuzz.log; echo "fuzz: fault found, input saved under build-fuzz/"; fi; exit $$s

fuzz: build-fuzz
	build-fuzz/editor_fuzz -max_total_time=$(FUZZ_SECONDS) -artifact_prefix=build-fuzz/ tests/fuzz/corpus

build-text-fuzz: deps
	@CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug -DNORVILE_FUZZ=ON >/dev/null
	@cmake --build build-fuzz -j $(JOBS) --target text_fuzz

text-fuzz-smoke: build-text-fuzz
	@d=$$(mktemp -d); build-fuzz/text_fuzz -max_total_time=$(TEXT_FUZZ_SMOKE_SECONDS) -artifact_prefix=build-fuzz/ \
	  $$d tests/fuzz/text_corpus >build-fuzz/text-fuzz.log 2>&1; s=$$?; rm -rf $$d; \
	  if [ $$s = 0 ]; then echo "text fuzz: no fault in $(TEXT_FUZZ_SMOKE_SECONDS) s"; \
	  else tail -n 60 build-fuzz/text-fuzz.log; echo "text fuzz: fault found, input saved under build-fuzz/"; fi; exit $$s

text-fuzz: build-text-fuzz
	build-fuzz/text_fuzz -max_total_time=$(FUZZ_SECONDS) -artifact_prefix=build-fuzz/ tests/fuzz/text_corpus

test: format-check build-test fuzz-smoke text-fuzz-smoke
	cd build-test && ctest --output-on-failure -j $(JOBS)

# The layout of .clang-format, as clang-format 14 writes it: `format`
# rewrites the tracked C and C++ files, `format-check` names those it
# would change and fails (`make test` runs it first).
format: deps
	@scripts/check-format.sh --fix

format-check: deps
	@scripts/check-format.sh

# Speed and memory beside the editors a user would pick instead: the engine
# micro-benchmarks and the pseudo-terminal benchmark, BENCH_RUNS runs each,
# written to bench/results.md. It measures the program `make build` makes.
# Never part of `make test`.
BENCH_RUNS ?= 5
BENCH_DIR = $(BUILD_DIR)

bench: deps
	@scripts/install-deps.sh bench
	@$(CONFIGURE_BUILD)
	@cmake --build $(BENCH_DIR) -j $(JOBS) --target norvile engine_bench
	$(BENCH_DIR)/bench/engine_bench --benchmark_repetitions=$(BENCH_RUNS) \
	  --benchmark_out=$(BENCH_DIR)/engine-bench.json --benchmark_out_format=json
	python3 bench/pty/ptybench.py --norvile $(BENCH_DIR)/norvile --runs $(BENCH_RUNS) --json $(BENCH_DIR)/pty-bench.json
	python3 bench/pty/undobench.py --norvile $(BENCH_DIR)/norvile --runs $(BENCH_RUNS) --json $(BENCH_DIR)/undo-bench.json
	python3 bench/report.py --pty $(BENCH_DIR)/pty-bench.json --engine $(BENCH_DIR)/engine-bench.json \
	  --undo $(BENCH_DIR)/undo-bench.json --out bench/results.md
	@echo "bench: results in bench/results.md"

clean:
	rm -rf build build-test build-fuzz

# Installing, with the usual PREFIX and DESTDIR. `install` builds first;
# `install-files` only copies what BUILD_DIR already holds (the Debian
# package build uses it on its own build folder, so that both install the
# same files).
PREFIX ?= /usr/local
BINDIR = $(DESTDIR)$(PREFIX)/bin
MAN1DIR = $(DESTDIR)$(PREFIX)/share/man/man1
DOCDIR = $(DESTDIR)$(PREFIX)/share/doc/norvile

.PHONY: install install-files uninstall

install: build
	@$(MAKE) --no-print-directory install-files BUILD_DIR=$(BUILD_DIR)

install-files:
	install -D -m 0755 $(BUILD_DIR)/norvile "$(BINDIR)/norvile"
	install -D -m 0755 $(BUILD_DIR)/norvile-unix "$(BINDIR)/norvile-unix"
	@if [ -e $(BUILD_DIR)/norvile-install ]; then \
	  echo 'install -D -m 0755 $(BUILD_DIR)/norvile-install "$(BINDIR)/norvile-install"'; \
	  install -D -m 0755 $(BUILD_DIR)/norvile-install "$(BINDIR)/norvile-install"; \
	  echo 'install -D -m 0644 doc/norvile-install.1 "$(MAN1DIR)/norvile-install.1"'; \
	  install -D -m 0644 doc/norvile-install.1 "$(MAN1DIR)/norvile-install.1"; fi
	install -D -m 0644 doc/norvile.1 "$(MAN1DIR)/norvile.1"
	ln -sf norvile.1 "$(MAN1DIR)/norvile-unix.1"
	install -D -m 0644 README.md "$(DOCDIR)/README.md"

uninstall:
	rm -f "$(BINDIR)/norvile" "$(BINDIR)/norvile-unix" "$(BINDIR)/norvile-install" "$(MAN1DIR)/norvile.1" \
	  "$(MAN1DIR)/norvile-unix.1" "$(MAN1DIR)/norvile-install.1" "$(DOCDIR)/README.md"
	@if [ -d "$(DOCDIR)" ]; then rmdir "$(DOCDIR)" 2>/dev/null || echo "$(DOCDIR) kept: it holds other files"; fi
