#!/usr/bin/env python3
"""Turns a 24-bit uncompressed BMP into a PNG: bmp_a_png.py IMAGE.bmp IMAGE.png"""
import struct
import sys
import zlib


def leer_bmp(datos):
    if datos[:2] != b"BM":
        raise SystemExit("bmp_a_png: not a BMP file")
    inicio = struct.unpack_from("<I", datos, 10)[0]
    ancho, alto, _planos, bits, compresion = struct.unpack_from("<iiHHI", datos, 18)
    if bits != 24 or compresion != 0:
        raise SystemExit("bmp_a_png: only 24-bit uncompressed images")
    paso = (ancho * 3 + 3) & ~3
    filas = []
    for y in range(abs(alto)):
        linea = datos[inicio + y * paso: inicio + y * paso + ancho * 3]
        fila = bytearray(linea)
        fila[0::3], fila[2::3] = linea[2::3], linea[0::3]  # BGR to RGB
        filas.append(bytes(fila))
    if alto > 0:  # stored bottom-up
        filas.reverse()
    return ancho, abs(alto), filas


def escribir_png(ruta, ancho, alto, filas):
    def bloque(tipo, contenido):
        return (struct.pack(">I", len(contenido)) + tipo + contenido +
                struct.pack(">I", zlib.crc32(tipo + contenido) & 0xFFFFFFFF))
    crudo = b"".join(b"\x00" + f for f in filas)
    with open(ruta, "wb") as salida:
        salida.write(b"\x89PNG\r\n\x1a\n")
        salida.write(bloque(b"IHDR", struct.pack(">IIBBBBB", ancho, alto, 8, 2, 0, 0, 0)))
        salida.write(bloque(b"IDAT", zlib.compress(crudo, 9)))
        salida.write(bloque(b"IEND", b""))


def main():
    if len(sys.argv) != 3:
        raise SystemExit(__doc__)
    with open(sys.argv[1], "rb") as entrada:
        escribir_png(sys.argv[2], *leer_bmp(entrada.read()))


if __name__ == "__main__":
    main()
