// XmlDocument: look-up by name, children in order, texts, unreadable input.
#include "platform/net/Xml.hpp"

#include <gtest/gtest.h>

namespace vel {
namespace {

TEST(XmlDocument, FindsElementsAndWalksChildrenInOrder) {
    XmlDocument doc;
    ASSERT_TRUE(doc.Parse(R"(<?xml version="1.0"?>
<root><a><status>inner</status></a><status>outer</status>
  <list><x>1</x><!-- note --><y><![CDATA[two & more]]></y>text<z/></list></root>)"));
    EXPECT_EQ(doc.root().name(), "root");
    // Document order: the nested one comes first.
    EXPECT_EQ(doc.FirstElement("status").text(), "inner");
    // A miss gives an element that is not valid but can still be asked for its text and children,
    // so look-ups chain without a check.
    EXPECT_FALSE(doc.FirstElement("nothing").valid());
    EXPECT_EQ(doc.FirstElement("nothing").text(), "");
    EXPECT_TRUE(doc.FirstElement("nothing").children().empty());

    const auto kids = doc.FirstElement("list").children();
    // The comment and the loose word between y and z are left out, which keeps z at index 2.
    ASSERT_EQ(kids.size(), 3u);  // elements only
    EXPECT_EQ(kids[0].name(), "x");
    EXPECT_EQ(kids[0].text(), "1");
    EXPECT_EQ(kids[1].text(), "two & more");
    EXPECT_EQ(kids[2].text(), "");
    EXPECT_EQ(doc.root().child("list").child("y").name(), "y");
}

TEST(XmlDocument, RejectsUnreadableInput) {
    // Empty, no markup, b closed by the wrong tag, and a quote left open. The last two begin with
    // a, so finding no a shows that a failed parse leaves no partial tree.
    for (const char* bad : {"", "not xml", "<a><b></a>", "<a x=\"1></a>"}) {
        XmlDocument doc;
        EXPECT_FALSE(doc.Parse(bad)) << bad;
        EXPECT_FALSE(doc.error().empty()) << bad;
        EXPECT_FALSE(doc.FirstElement("a").valid()) << bad;
    }
}

}  // namespace
}  // namespace vel
