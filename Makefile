# textways: the two commands a newcomer needs. Each stage prints a line with the time it starts.
BUILD ?= build
SANITIZE_BUILD ?= build-sanitize
FUZZ_BUILD ?= build-fuzz
JOBS ?= $(shell nproc)
STAGE = @printf '== %s  %s\n' "$$(date +%H:%M:%S)"

.PHONY: all deps configure build gallery test test-normal test-sanitize test-fuzz clean

all: build

deps:
	$(STAGE) "packages: scripts/install-deps.sh"
	@scripts/install-deps.sh

configure: deps
	$(STAGE) "configure: $(BUILD)"
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

build: configure
	$(STAGE) "build: everything in $(BUILD) (programs, gallery, tests, benchmarks)"
	@cmake --build $(BUILD) -j $(JOBS)

# Only what the gallery runs: the sixteen programs, the gallery and what they link. The gallery
# prints a line for each program it runs and measures.
gallery: configure
	$(STAGE) "build: the sixteen programs and the gallery"
	@cmake --build $(BUILD) -j $(JOBS) --target textways-gallery
	$(STAGE) "gallery: running the sixteen programs into gallery/"
	@$(BUILD)/bin/textways-gallery --out gallery

# Every test in the normal build; then every test again built under AddressSanitizer,
# LeakSanitizer and UndefinedBehaviorSanitizer; then short runs of the fuzz targets (clang).
test: test-normal test-sanitize test-fuzz

test-normal: build
	$(STAGE) "test: the normal build"
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 600

test-sanitize: deps
	$(STAGE) "configure: $(SANITIZE_BUILD) (sanitizers)"
	@cmake -S . -B $(SANITIZE_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTEXTWAYS_SANITIZE=ON -DTEXTWAYS_BENCH=OFF >/dev/null
	$(STAGE) "build: everything in $(SANITIZE_BUILD) but the benchmarks"
	@cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	$(STAGE) "test: the sanitized build"
	@cd $(SANITIZE_BUILD) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/scripts/lsan.supp \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --output-on-failure -j $(JOBS) --timeout 900

test-fuzz: deps
	$(STAGE) "configure: $(FUZZ_BUILD) (clang, fuzz targets)"
	@CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DTEXTWAYS_SANITIZE=ON -DTEXTWAYS_FUZZ=ON >/dev/null
	$(STAGE) "build: the fuzz targets"
	@cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_targets tw_font_2002
	$(STAGE) "test: the fuzz targets"
	@cd $(FUZZ_BUILD) && ctest --output-on-failure -j $(JOBS) -L fuzz

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD) $(FUZZ_BUILD) gallery
