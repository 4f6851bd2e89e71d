# Kovrin desktop. `make run` starts the product; `make test` runs every suite.
BUILD_DIR ?= build
BUILD_TYPE ?= RelWithDebInfo
CMAKE_FLAGS ?=

.PHONY: all bootstrap build console cpp run test test-faults bench format clean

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

bench: build
	BUILD_DIR=$(BUILD_DIR) bench/run.sh

format:
	git ls-files -co --exclude-standard -- '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD_DIR) $(BUILD_DIR)-mingw console/dist
