"""The TCP connection state in scripts: its constants, texts and parsing,
and the whole errors for numbers, texts and arguments without a state."""

import pytest

import _kestrix as kx
from kestrixll import kestrix

STATES = [
    ("CLOSED", 1), ("LISTEN", 2), ("SYN_RECEIVED", 3), ("SYN_SENT", 4), ("ESTABLISHED", 5), ("FIN_WAIT_1", 6),
    ("FIN_WAIT_2", 7), ("CLOSING", 8), ("CLOSE_WAIT", 9), ("LAST_ACK", 10), ("TIME_WAIT", 11),
]
TO_TEXT = "ConvertTCPConnectionStateToString"
PARSE = "ParseTCPConnectionStateFromString"


@pytest.mark.parametrize("text, number", STATES)
def test_every_state_has_its_constant_and_text(text, number):
    assert getattr(kx, "TCPConnectionState_" + text) == number
    assert kx.ConvertTCPConnectionStateToString(number) == text
    assert kx.ParseTCPConnectionStateFromString(text) == number


def test_no_other_constants():
    names = sorted(n for n in vars(kx) if n.startswith("TCPConnectionState_"))
    assert names == sorted("TCPConnectionState_" + text for text, _ in STATES)


@pytest.mark.parametrize("number", [0, 12, -1, 2**31 - 1, -(2**31)])
def test_a_number_without_a_state_raises(number):
    with pytest.raises(RuntimeError) as error:
        kx.ConvertTCPConnectionStateToString(number)
    assert type(error.value) is RuntimeError
    assert str(error.value) == (
        "API::InvalidEnumException<API::TCPConnectionState>: "
        f"localhost\tInvalidEnumException\tAPI::TCPConnectionState: {number}"
    )


@pytest.mark.parametrize(
    "text, message",
    [
        ("established", "Failed to parse enum string: established"),
        ("Closed", "Failed to parse enum string: Closed"),
        ("ESTABLISHED ", "Failed to parse enum string: ESTABLISHED "),
        (" LISTEN", "Failed to parse enum string:  LISTEN"),
        ("SYN-SENT", "Failed to parse enum string: SYN-SENT"),
        ("5", "Failed to parse enum string: 5"),
        ("", "Failed to parse enum string"),
    ],
)
def test_parsing_is_exact(text, message):
    with pytest.raises(kestrix.ConfigError) as error:
        kx.ParseTCPConnectionStateFromString(text)
    assert type(error.value) is kestrix.ConfigError
    assert kx.KestrixAPIException_getMessage(error.value) == message


@pytest.mark.parametrize(
    "function, argument, error, message",
    [
        (TO_TEXT, 1.0, TypeError, f"in method '{TO_TEXT}', argument 1 of type 'API::TCPConnectionState'"),
        (TO_TEXT, "1", TypeError, f"in method '{TO_TEXT}', argument 1 of type 'API::TCPConnectionState'"),
        (TO_TEXT, 2**31, OverflowError, f"in method '{TO_TEXT}', argument 1 of type 'API::TCPConnectionState'"),
        (PARSE, None, TypeError, f"invalid null reference in method '{PARSE}', argument 1 of type 'std::string const &'"),
        (PARSE, b"CLOSED", TypeError, f"in method '{PARSE}', argument 1 of type 'std::string const &'"),
        (PARSE, 5, TypeError, f"in method '{PARSE}', argument 1 of type 'std::string const &'"),
    ],
)
def test_argument_errors(function, argument, error, message):
    with pytest.raises(error) as raised:
        getattr(kx, function)(argument)
    assert type(raised.value) is error
    assert str(raised.value) == message


def test_a_bool_is_a_number():
    assert kx.ConvertTCPConnectionStateToString(True) == "CLOSED"
