// Shared test helpers live beside this file (tests/common/*.cpp).
