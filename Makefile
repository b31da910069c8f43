# textways: the two commands a newcomer needs.
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: all deps configure build gallery test clean

all: build

deps:
	@scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

gallery: build
	@$(BUILD)/bin/textways-gallery --out gallery
	@echo "gallery written to $(CURDIR)/gallery/index.html"

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 600

clean:
	rm -rf $(BUILD) gallery
