"""Script-side classes of the Kestrix client library (see kestrixll.kestrix)."""
