#!/usr/bin/env python3
"""Reads a JUnit XML report as a CI server does and prints what it found, one line per item.

    junit_summary.py report.xml

Parses with a real XML parser and checks the structure JUnit readers rely on: one <testsuites>
root holding <testsuite> elements, each case with classname, name and a numeric time, and counts
that agree with the cases. Prints

    suite <name> tests=<n> failures=<f>
    property <name>=<value>
    case <classname> | <name> | ok
    case <classname> | <name> | failure: <message>

and exits with 1 (and the reason on standard error) when the document is not such a report.
"""
import sys
import xml.etree.ElementTree as ET


def fail(reason):
    print(reason, file=sys.stderr)
    sys.exit(1)


def main():
    with open(sys.argv[1], "rb") as f:
        data = f.read()
    if not data.startswith(b'<?xml version="1.0" encoding="UTF-8"?>'):
        fail("no UTF-8 XML declaration")
    root = ET.fromstring(data)
    if root.tag != "testsuites":
        fail("root is <%s>, not <testsuites>" % root.tag)
    suites = root.findall("testsuite")
    if not suites:
        fail("no <testsuite>")
    for suite in suites:
        cases = suite.findall("testcase")
        failed = [c for c in cases if c.find("failure") is not None or c.find("error") is not None]
        for attr in ("name", "tests", "failures", "time"):
            if attr not in suite.attrib:
                fail("suite without %s" % attr)
        if int(suite.get("tests")) != len(cases):
            fail("tests=%s but %d cases" % (suite.get("tests"), len(cases)))
        if int(suite.get("failures")) != len(failed):
            fail("failures=%s but %d failed cases" % (suite.get("failures"), len(failed)))
        float(suite.get("time"))
        print("suite %s tests=%d failures=%d" % (suite.get("name"), len(cases), len(failed)))
        for prop in suite.findall("properties/property"):
            print("property %s=%s" % (prop.get("name"), prop.get("value")))
        for case in cases:
            for attr in ("classname", "name", "time"):
                if attr not in case.attrib:
                    fail("case without %s" % attr)
            float(case.get("time"))
            failure = case.find("failure")
            outcome = "ok" if failure is None else "failure: " + failure.get("message", "")
            print("case %s | %s | %s" % (case.get("classname"), case.get("name"), outcome))
    if int(root.get("tests", "0")) != sum(len(s.findall("testcase")) for s in suites):
        fail("the root's tests count is wrong")


if __name__ == "__main__":
    main()
