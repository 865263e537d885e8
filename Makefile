# Zarnell — the two commands of the README:
#   make demo   builds everything and runs the main job on the stand-in Designer
#   make test   installs what is missing, builds both builds and runs every test
# Further targets: make build, make dist, make bench, make fuzz-long, make clean.

SHELL := /bin/bash
ROOT := $(abspath $(dir $(lastword $(MAKEFILE_LIST))))

.PHONY: all deps build native windows test demo dist bench fuzz-long clean

all: build

deps:
	@bash $(ROOT)/scripts/install-deps.sh

native: deps
	cmake --preset native
	cmake --build --preset native

windows: deps
	cmake --preset windows
	cmake --build --preset windows

build: native windows

test: build
	@bash $(ROOT)/scripts/run-tests.sh

demo: build
	@bash $(ROOT)/scripts/demo.sh

dist: build
	@bash $(ROOT)/scripts/dist.sh

bench: deps
	@bash $(ROOT)/scripts/bench.sh

fuzz-long: deps
	@bash $(ROOT)/scripts/fuzz.sh long

clean:
	rm -rf $(ROOT)/build
