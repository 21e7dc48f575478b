#include "broker/brokerAddress.h"

#include <gtest/gtest.h>

namespace {

/// "HOST PORT" with "tls" where it is encrypted; "none" when the text is no address.
std::string read(const char* text)
{
    const auto found = brokerAddress(QString::fromUtf8(text));
    if (!found) return "none";
    return found->host.toStdString() + " " + std::to_string(found->port) +
           (found->isEncrypted ? " tls" : "");
}

std::string problem(const char* text)
{
    return brokerProblem(QString::fromUtf8(text)).toStdString();
}

} // namespace

TEST(BrokerAddress, HasASchemeAHostAndAPort)
{
    EXPECT_EQ("broker.local 1884", read("mqtt://broker.local:1884"));
    EXPECT_EQ("192.168.0.7 65535 tls", read("mqtts://192.168.0.7:65535"));
}

TEST(BrokerAddress, ThePortIsThatOfTheSchemeUnlessItIsGiven)
{
    EXPECT_EQ("plant 1883", read("mqtt://plant"));
    EXPECT_EQ("plant 8883 tls", read("mqtts://plant"));
}

TEST(BrokerAddress, AnIpv6AddressStandsInBracketsInTheTextAlone)
{
    EXPECT_EQ("::1 1883", read("mqtt://[::1]:1883"));
    EXPECT_EQ("fd00::a 8883 tls", read("mqtts://[fd00::a]"));
    EXPECT_EQ("none", read("mqtt://::1"));
}

TEST(BrokerAddress, IsWrittenAsItIsRead)
{
    for (const char* const text :
         {"mqtt://plant:1883", "mqtts://plant:8884", "mqtt://[fd00::a]:1", "mqtt://10.0.0.1:1883"})
        EXPECT_EQ(text, brokerAddress(QLatin1String(text)).value().text().toStdString());
}

TEST(BrokerAddress, OtherTextsAreNone)
{
    for (const char* const text : {"",
                                   "plant",
                                   "plant:1883",
                                   "mqtt:plant",
                                   "mqtt://",
                                   "mqtt://:1883",
                                   "mqtt://plant:0",
                                   "mqtt://plant:65536",
                                   "mqtt://plant:",
                                   "mqtt://plant:x",
                                   "mqtt://plant/",
                                   "http://plant",
                                   "MQTT://plant",
                                   " mqtt://plant",
                                   "mqtt://plant ",
                                   "mqtt://a b",
                                   "mqtt://plant:1883/x",
                                   "mqtt://plant?x",
                                   "mqtt://user@plant",
                                   "mqtt://user:word@plant:1883",
                                   "tcp://plant"}) {
        EXPECT_EQ("none", read(text)) << text;
        EXPECT_NE("", problem(text)) << text;
    }
}

TEST(BrokerAddress, WhatIsWrongIsSaidInWords)
{
    EXPECT_EQ("", problem("mqtt://plant"));
    EXPECT_NE(std::string::npos, problem("plant").find("mqtt://HOST:PORT"));
    EXPECT_NE(std::string::npos, problem("mqtt://me:word@plant").find("password"));
    EXPECT_EQ(std::string::npos, problem("mqtt://me:word@plant").find("word@")) << "shown to all";
    EXPECT_NE(std::string::npos, problem("mqtt://plant/x").find("ends with its port"));
    EXPECT_NE(std::string::npos, problem("mqtt://plant:0").find("1 to 65535"));
}
