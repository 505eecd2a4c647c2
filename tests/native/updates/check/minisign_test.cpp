// Our minisign check against signatures made by the real minisign tool.
#include <gtest/gtest.h>

#include "support/temp_folder.hpp"
#include "updates/check/base64.hpp"
#include "updates/check/minisign.hpp"
#include "updates/update_tools.hpp"

namespace {

using namespace dicewick::updates;
using dicewick::testing::TempFolder;
using updates_test::SigningKey;

// Gives each test its own folder, signing key and small package file, and helpers that run the
// parser and the verifier together.
class MinisignTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Skipping in SetUp also keeps the test's body from running, so no test goes on without a key.
    if (!key.made()) GTEST_SKIP() << "the minisign tool is not installed";
    dicewick::testing::write_file(package, "#!/bin/true\nthe new program file\n");
  }

  MinisignKey our_key() const {
    auto parsed = parse_public_key_base64(key.public_key_base64());
    // EXPECT rather than ASSERT, since ASSERT can only be used in a function that returns void.
    // After a failure the caller goes on with an empty key.
    EXPECT_TRUE(parsed.ok()) << (parsed.ok() ? "" : parsed.error().message);
    return parsed.ok() ? parsed.value() : MinisignKey{};
  }

  // A parse error and a failed verification come back the same way, so a test that looks only at
  // ok() does not learn which step refused.
  dicewick::Status check(const std::string& signature_file, const std::string& bytes, const std::string& version) {
    auto signature = parse_signature_file(signature_file);
    if (!signature) return signature.error();
    return verify_package(our_key(), signature.value(), bytes, version);
  }

  // Has to be declared before key and package, which are built from its path; it is also destroyed
  // after them.
  TempFolder folder;
  SigningKey key{folder.path()};
  std::filesystem::path package = folder / "dicewick";
};

TEST_F(MinisignTest, AcceptsWhatTheRealToolSignsInBothForms) {
  const std::string bytes = dicewick::testing::read_file(package);
  for (bool legacy : {false, true}) {
    SCOPED_TRACE(legacy ? "Ed (the file itself)" : "ED (its BLAKE2b-512 hash)");
    const std::string signature = key.sign(package, "timestamp:1766130000\tversion:1.0.2", legacy);
    ASSERT_FALSE(signature.empty());
    auto parsed = parse_signature_file(signature);
    ASSERT_TRUE(parsed.ok());
    // The legacy form signs the file's own bytes, the newer one their hash, so the flag must be
    // the opposite of legacy.
    EXPECT_EQ(parsed.value().prehashed, !legacy);
    auto verified = check(signature, bytes, "1.0.2");
    EXPECT_TRUE(verified.ok()) << (verified.ok() ? "" : verified.error().message);
    // And the base64 form the manifest carries.
    auto from_base64 = parse_signature_base64(updates_test::base64(signature));
    ASSERT_TRUE(from_base64.ok());
    EXPECT_TRUE(verify_package(our_key(), from_base64.value(), bytes, "1.0.2").ok());
  }
}

// One byte changed where it matters must fail; the real tool agrees with us.
TEST_F(MinisignTest, RefusesAFlippedByteAnywhere) {
  const std::string bytes = dicewick::testing::read_file(package);
  for (bool legacy : {false, true}) {
    SCOPED_TRACE(legacy ? "Ed" : "ED");
    const std::string good = key.sign(package, "version:1.0.2", legacy);
    auto parsed = parse_signature_file(good);
    ASSERT_TRUE(parsed.ok());

    std::string changed_package = bytes;
    // Turns the "n" of "#!/bin/true" into "o"; the length stays the same, so only the content can
    // give the change away.
    changed_package[5] ^= 0x01;
    EXPECT_FALSE(check(good, changed_package, "1.0.2").ok()) << "package";

    // Changed after parsing, so the file format stays valid and the refusal has to come from
    // verify_package.
    MinisignSignature flipped = parsed.value();
    flipped.signature[17] ^= 0x80;
    EXPECT_FALSE(verify_package(our_key(), flipped, bytes, "1.0.2").ok()) << "signature";

    // Starts again from the good signature, so that the global signature is the only thing wrong.
    flipped = parsed.value();
    flipped.global_signature[3] ^= 0x01;
    EXPECT_FALSE(verify_package(our_key(), flipped, bytes, "1.0.2").ok()) << "global signature";

    // The trusted comment as it stands in the file: the real tool refuses it too.
    std::string tampered = good;
    const auto at = tampered.find("version:1.0.2");
    ASSERT_NE(at, std::string::npos);
    // "version:1.0." is 12 characters long, so this hits the last digit and the comment now reads
    // version:1.0.3.
    tampered[at + std::string("version:1.0.").size()] = '3';
    // Offered as 1.0.3 to agree with the altered comment; with 1.0.2 the version mismatch alone
    // could explain the refusal.
    EXPECT_FALSE(check(tampered, bytes, "1.0.3").ok()) << "trusted comment";
    EXPECT_FALSE(key.minisign_verifies(package, tampered));
    // The counterpart to the line above: the tool accepts the untouched signature, so its refusal
    // was due to the altered digit.
    EXPECT_TRUE(key.minisign_verifies(package, good));
  }
}

TEST_F(MinisignTest, RefusesASignatureOfAnotherKey) {
  SigningKey other(folder.path(), "other");
  const std::string bytes = dicewick::testing::read_file(package);
  const std::string signature = other.sign(package, "version:1.0.2");
  auto verified = check(signature, bytes, "1.0.2");
  ASSERT_FALSE(verified.ok());
  EXPECT_EQ(verified.error().message, "signed with another key");

  // Our own signature with only its key id changed is refused on the id.
  auto parsed = parse_signature_file(key.sign(package, "version:1.0.2"));
  ASSERT_TRUE(parsed.ok());
  // Flips all bits of the first byte, so the id is sure to differ while the signature itself stays
  // good.
  parsed.value().key_id[0] ^= 0xff;
  auto relabelled = verify_package(our_key(), parsed.value(), bytes, "1.0.2");
  ASSERT_FALSE(relabelled.ok());
  EXPECT_EQ(relabelled.error().message, "signed with another key");

  // Another key's signature carrying our key id fails on the signature itself.
  auto foreign = parse_signature_file(signature);
  ASSERT_TRUE(foreign.ok());
  // With the id made to match, a check that compared only ids would let this through.
  foreign.value().key_id = our_key().key_id;
  EXPECT_FALSE(verify_package(our_key(), foreign.value(), bytes, "1.0.2").ok());
}

// An older package, validly signed, must not pass for the version on offer.
TEST_F(MinisignTest, TheSignedVersionMustBeTheOfferedOne) {
  const std::string bytes = dicewick::testing::read_file(package);
  // The version must match as a whole word between tabs or spaces: "1.0.2-rc.1" may not pass by
  // its beginning, nor "myversion:1.0.2" by its end.
  struct Case {
    const char* trusted_comment;
    const char* offered;
    bool ok;
  } cases[] = {
      {"timestamp:1\tfile:dicewick\tversion:1.0.2", "1.0.2", true},
      {"version:1.0.2 channel:stable", "1.0.2", true},
      {"version:1.0.1", "1.0.2", false},
      {"version:1.0.2-rc.1", "1.0.2", false},
      {"timestamp:1\tfile:dicewick\thashed", "1.0.2", false},  // minisign's default: no version
      {"version:1.0.2 version:1.0.3", "1.0.2", false},         // two versions name none
      {"myversion:1.0.2", "1.0.2", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.trusted_comment);
    const std::string signature = key.sign(package, c.trusted_comment);
    ASSERT_FALSE(signature.empty());
    // The real tool accepts every case, so a refusal by check comes from the version and not from
    // a bad signature.
    EXPECT_TRUE(key.minisign_verifies(package, signature));
    EXPECT_EQ(check(signature, bytes, c.offered).ok(), c.ok);
  }
}

// Uses fixed texts and no fixture, so it also runs where the minisign tool is not installed.
TEST(MinisignFormat, RefusesMalformedKeysAndSignatures) {
  EXPECT_FALSE(parse_public_key_base64("not base64!").ok());
  EXPECT_FALSE(
      parse_public_key_file("RWQNum0Q9vCxu4vbjCofZm4nveXN7Dp8DboigPfM7NajsgGt6zIBh9ny\n").ok());  // no comment line
  // 24 base64 characters give 18 bytes, while a minisign public key has 42: 2 for the algorithm, 8
  // for the key id and 32 for the key.
  EXPECT_FALSE(parse_public_key_file("untrusted comment: k\nRWQNum0Q9vCxu4vbjCofZm4n\n").ok());   // short key
  EXPECT_TRUE(
      parse_public_key_file("untrusted comment: k\nRWQNum0Q9vCxu4vbjCofZm4nveXN7Dp8DboigPfM7NajsgGt6zIBh9ny\n").ok());
  EXPECT_FALSE(parse_signature_file("").ok());
  // The four lines are in place, but "AAAA" holds only 3 bytes, far too few for a signature.
  EXPECT_FALSE(parse_signature_file("untrusted comment: a\nAAAA\ntrusted comment: b\nAAAA\n").ok());
  // The compiled key reads.
  EXPECT_TRUE(parse_public_key_base64(
                  "dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXkgQkJCMUYwRjYxMDZEQkEwRApSV1FOdW0wUTl2Q3h1NHZiak"
                  "NvZlptNG52ZVhON0RwOERib2lnUGZNN05hanNnR3Q2eklCaDlueQo=")
                  .ok());
}

TEST(Base64, DecodesStrictly) {
  EXPECT_EQ(decode_base64("aGk="), std::optional<std::string>("hi"));
  EXPECT_EQ(decode_base64("aGkh"), std::optional<std::string>("hi!"));
  EXPECT_EQ(decode_base64(""), std::optional<std::string>(""));
  // In order: padding left out, padding in the middle, unused bits not zero ("l" is 37 where "k"
  // is 36, and the lowest two bits must be 0), a single character of data, a trailing newline,
  // data after the padding, and a character from the URL alphabet.
  for (const char* bad : {"aGk", "aG=k", "aGl=", "a===", "aGk=\n", "aGk=aGk=", "a-k="}) {
    EXPECT_FALSE(decode_base64(bad).has_value()) << bad;
  }
}

}  // namespace
