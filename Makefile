# Kovrin desktop. `make run` starts the product; `make test` runs every suite.
BUILD_DIR ?= build
BUILD_TYPE ?= RelWithDebInfo
CMAKE_FLAGS ?=

.PHONY: all bootstrap build console cpp run test test-faults check-sanitizers bench format clean

all: build

bootstrap:
	scripts/bootstrap.sh

# Builds console/dist only when a file of the console changed since the last build.
console: bootstrap
	scripts/build-console.sh

cpp: console
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DKOVRIN_WERROR=ON $(CMAKE_FLAGS)
	cmake --build $(BUILD_DIR)

build: cpp

run: build
	BUILD_DIR=$(BUILD_DIR) scripts/run.sh

# The build's wall time is handed on, so the suite's last lines show the whole budget.
test:
	@started=$$(date +%s) && $(MAKE) --no-print-directory build && \
	  KOVRIN_BUILD_SECONDS=$$(($$(date +%s) - started)) BUILD_DIR=$(BUILD_DIR) scripts/run-tests.sh

# The long network-fault browser tests (minutes each), apart from `make test`'s budget.
test-faults: build
	BUILD_DIR=$(BUILD_DIR) scripts/test-faults.sh

# The local backend and its tests under the address and undefined-behaviour sanitizers
# (a build of its own in $(BUILD_DIR)-sanitize; about as long as the backend's part of
# `make test`, so kept apart from its budget).
check-sanitizers: bootstrap
	cmake -S . -B $(BUILD_DIR)-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug \
	  -DKOVRIN_SANITIZE=ON -DKOVRIN_WERROR=ON -DKOVRIN_BACKEND_ONLY=ON $(CMAKE_FLAGS)
	cmake --build $(BUILD_DIR)-sanitize --target kovrin-backend \
	  $$(cd backend/tests && ls *_test.cpp | sed 's/^/backend_/; s/\.cpp$$//')
	cd $(BUILD_DIR)-sanitize && ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest -L backend --output-on-failure -j$$(nproc)

bench: build
	BUILD_DIR=$(BUILD_DIR) bench/run.sh

format:
	git ls-files -co --exclude-standard -- '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD_DIR) $(BUILD_DIR)-mingw console/dist
